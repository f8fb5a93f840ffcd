/*
 * Shows the cards of a model and routes double-clicks, context menu entries and accessibility
 * actions to the callbacks in m_actions. It also drives paging: scrolling, inserted rows and a
 * model reset lead to a check whether the last card is visible, and the model is then asked for
 * more. Since loaded rows trigger the check again, pages keep coming until the last card is out of
 * view or no page is left.
 */
#include "ui/LibraryCardList.h"

#include "ui/CardPainter.h"
#include "ui/LibraryCardAccessibility.h"
#include "ui/LibraryListModel.h"
#include "ui/LibraryTexts.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>

namespace quorvel {

LibraryCardList::LibraryCardList(LibraryListModel* model, CardActions actions, QWidget* parent)
    : QListView(parent), m_model(model), m_actions(std::move(actions))
{
    // Done first, so that the factory is in place before this list can be asked for its interface.
    LibraryCardAccessibility::install();
    m_model->setParent(this);
    setModel(m_model);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setViewportMargins(0, CardPainter::listInset, 0, 0);
    verticalScrollBar()->setSingleStep(24);

    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && m_actions.reveal)
            m_actions.reveal(index.row());
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &LibraryCardList::requestNextPageIfLastCardVisible);
    // Checked once the inserted rows are laid out; a short page may leave the last card in view.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &LibraryCardList::requestNextPageIfLastCardVisible,
            Qt::QueuedConnection);
    connect(m_model, &QAbstractItemModel::modelReset, this, &LibraryCardList::requestNextPageIfLastCardVisible,
            Qt::QueuedConnection);
}

void LibraryCardList::requestNextPageIfLastCardVisible()
{
    // A hidden list loads nothing, however short its content is.
    if (!isVisible() || !m_model->canFetchMore({}))
        return;
    // An empty model gives -1 and has no last card to look for; with 50 rows the card tested is
    // 49.
    const int last = m_model->rowCount() - 1;
    if (last < 0)
        return;
    if (viewport()->rect().intersects(visualRect(m_model->index(last))))
        m_model->fetchMore({});
}

void LibraryCardList::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // Wrapped texts change height with the width.
    scheduleDelayedItemsLayout();
}

QStringList LibraryCardList::accessibleActionNames() const
{
    QStringList names{LibraryTexts::revealAction()};
    // Asked anew on each call, so the names follow the companion's state at that moment.
    if (m_actions.showsStowlyAction && m_actions.showsStowlyAction())
        names.append(LibraryTexts::addToStowlyAction());
    return names;
}

bool LibraryCardList::triggerAccessibleAction(int row, const QString& name)
{
    // The name is checked against the current actions, so one offered earlier and since withdrawn
    // is refused. Past this point it is one of two names, which is why the else below needs no
    // test.
    if (row < 0 || row >= m_model->rowCount() || !accessibleActionNames().contains(name))
        return false;
    if (name == LibraryTexts::revealAction())
        m_actions.reveal(row);
    else
        m_actions.addToStowly(row);
    return true;
}

std::unique_ptr<QMenu> LibraryCardList::makeContextMenu(int row)
{
    auto menu = std::make_unique<QMenu>(this);
    // The rows may be replaced while the menu is open; an entry acts on its card or not at all.
    const QPersistentModelIndex card(m_model->index(row));
    // Wraps an action so that it looks up the card's row when the entry is chosen. Appended rows
    // leave that row as it was; a model reset makes the index invalid and the entry does nothing.
    const auto onCard = [card](const std::function<void(int)>& action) {
        return [card, action] {
            if (card.isValid())
                action(card.row());
        };
    };
    const QColor color = Theme::from(palette()).primary;
    if (m_actions.showsStowlyAction && m_actions.showsStowlyAction()) {
        QAction* add = menu->addAction(SymbolIcons::tintedIcon(QStringLiteral("tray.and.arrow.down"), color),
                                       LibraryTexts::addToStowlyAction(), this, onCard(m_actions.addToStowly));
        // Evaluated once, while the menu is built; an open menu does not update it.
        add->setEnabled(m_actions.canAddToStowly(row));
        menu->addSeparator();
    }
    menu->addAction(SymbolIcons::tintedIcon(QStringLiteral("folder"), color), LibraryTexts::revealAction(), this,
                    onCard(m_actions.reveal));
    // Lists whose caller sets no undo callback get neither the separator nor the entry. With undo
    // but no canUndo the entry is shown disabled.
    if (m_actions.undo) {
        menu->addSeparator();
        QAction* undo = menu->addAction(SymbolIcons::tintedIcon(QStringLiteral("arrow.uturn.backward"), color),
                                        LibraryTexts::undoFilingAction(), this, onCard(m_actions.undo));
        undo->setEnabled(m_actions.canUndo && m_actions.canUndo(row));
    }
    return menu;
}

void LibraryCardList::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    // exec() returns only when the menu closes, so the menu can be owned by this scope.
    const std::unique_ptr<QMenu> menu = makeContextMenu(index.row());
    menu->exec(event->globalPos());
}

} // namespace quorvel
