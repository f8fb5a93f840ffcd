/*
 * Gives assistive technology a tree of one list with a child for each card. The factory makes the
 * list's interface; that makes card interfaces on demand, registers them with QAccessible and
 * keeps their ids by row. A card holds only a guarded list pointer and a persistent index, and
 * reads its text, position and actions through them at each request. The list's interface deletes
 * its registered cards when it goes.
 */
#include "ui/LibraryCardAccessibility.h"

#include "ui/LibraryCardList.h"
#include "ui/LibraryListModel.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>

namespace quorvel {

namespace {

// One card: its text comes from the model's accessibility roles, its actions from the list.
class CardInterface : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    CardInterface(LibraryCardList* list, const QModelIndex& index) : m_list(list), m_index(index) {}

    // A client can hold a card after the list is destroyed or the model is reset; either makes
    // this false, and the methods that read the row test it first.
    [[nodiscard]] bool isValid() const override { return m_list && m_index.isValid(); }
    [[nodiscard]] int row() const { return m_index.row(); }
    // A card has no QObject of its own, so its lifetime is managed through the registered id.
    [[nodiscard]] QObject* object() const override { return nullptr; }
    [[nodiscard]] QWindow* window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    [[nodiscard]] QAccessibleInterface* parent() const override
    {
        return m_list ? QAccessible::queryAccessibleInterface(m_list.data()) : nullptr;
    }
    [[nodiscard]] QAccessibleInterface* child(int) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    [[nodiscard]] QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    [[nodiscard]] QAccessibleInterface* focusChild() const override { return nullptr; }

    [[nodiscard]] QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        switch (kind) {
        case QAccessible::Name:
            return m_index.data(Qt::AccessibleTextRole).toString();
        case QAccessible::Description:
            return m_index.data(Qt::AccessibleDescriptionRole).toString();
        case QAccessible::Help:
            return m_index.data(Qt::ToolTipRole).toString();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    [[nodiscard]] QRect rect() const override
    {
        if (!isValid())
            return {};
        // visualRect() is in viewport coordinates, while accessibility expects screen coordinates;
        // only the corner needs mapping, the size stays.
        const QRect area = m_list->visualRect(m_index);
        return QRect(m_list->viewport()->mapToGlobal(area.topLeft()), area.size());
    }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::ListItem; }
    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.invisible = !m_list->isVisible();
        // A card scrolled out of the viewport is still a child, but is marked as offscreen.
        state.offscreen = !m_list->viewport()->rect().intersects(m_list->visualRect(m_index));
        state.focusable = true;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast must be made here: the action interface is a second base class, so its address
        // can differ from this, and the caller gets only a void pointer.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    [[nodiscard]] QStringList actionNames() const override
    {
        return isValid() ? m_list->accessibleActionNames() : QStringList();
    }
    void doAction(const QString& name) override
    {
        if (isValid())
            m_list->triggerAccessibleAction(m_index.row(), name);
    }
    [[nodiscard]] QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Becomes null when the list is destroyed, so a surviving card does not reach into it.
    QPointer<LibraryCardList> m_list;
    // Follows its row through insertions and turns invalid on a model reset.
    QPersistentModelIndex m_index;
};

// The list: one child per card, made when first asked for and kept while its row lives.
class CardListInterface : public QAccessibleWidget
{
public:
    explicit CardListInterface(LibraryCardList* list) : QAccessibleWidget(list, QAccessible::List) {}
    // The cards are registered with QAccessible, which would otherwise keep them after the list's
    // interface is gone.
    ~CardListInterface() override { forgetCards(); }

    [[nodiscard]] int childCount() const override { return list()->cards()->rowCount(); }
    [[nodiscard]] QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // A cached card is reused only if it still stands for this row. After a reset the card
        // cached under 3 has an invalid index, so child(3) deletes it and makes a new one.
        auto found = m_cards.constFind(index);
        if (found != m_cards.constEnd()) {
            QAccessibleInterface* card = QAccessible::accessibleInterface(*found);
            if (card && card->isValid() && static_cast<CardInterface*>(card)->row() == index)
                return card;
            // The id is read through the iterator first, because remove() makes the iterator
            // unusable.
            QAccessible::deleteAccessibleInterface(*found);
            m_cards.remove(index);
        }
        auto* card = new CardInterface(list(), list()->cards()->index(index));
        // Registration hands the card to QAccessible; only the id is kept here, and deletion goes
        // through it.
        m_cards.insert(index, QAccessible::registerAccessibleInterface(card));
        return card;
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Searches only the cards made so far, comparing pointers; a card never asked for here
        // gives -1.
        for (auto entry = m_cards.constBegin(); entry != m_cards.constEnd(); ++entry)
            if (QAccessible::accessibleInterface(entry.value()) == child)
                return entry.key();
        return -1;
    }
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint inside = list()->viewport()->mapFromGlobal(QPoint(x, y));
        // A point that hits no card has no index, and so no child.
        const QModelIndex index = list()->indexAt(inside);
        return index.isValid() ? child(index.row()) : nullptr;
    }

private:
    [[nodiscard]] LibraryCardList* list() const { return static_cast<LibraryCardList*>(widget()); }
    void forgetCards()
    {
        for (QAccessible::Id id : std::as_const(m_cards))
            QAccessible::deleteAccessibleInterface(id);
        m_cards.clear();
    }

    // Maps a row to its card's id; mutable because the const child() fills and prunes it.
    mutable QHash<int, QAccessible::Id> m_cards;
};

QAccessibleInterface* interfaceFor(const QString&, QObject* object)
{
    // The class name is ignored in favour of the cast, which also accepts subclasses. Null leaves
    // other objects to the remaining factories.
    if (auto* list = qobject_cast<LibraryCardList*>(object))
        return new CardListInterface(list);
    return nullptr;
}

} // namespace

void LibraryCardAccessibility::install()
{
    // Each list's constructor calls install(); the static initializer runs only for the first
    // call.
    static const bool installed = [] {
        QAccessible::installFactory(interfaceFor);
        return true;
    }();
    static_cast<void>(installed);
}

} // namespace quorvel
