#pragma once

#include <QListView>

#include <functional>
#include <memory>

class QMenu;

namespace quorvel {

class LibraryListModel;

// A scrolling list of the browser's cards. Double-clicking a card shows it in the file manager,
// its context menu offers the companion hand-off, and accessibility reads each card as one item
// with named actions. The next page is asked for when the last card comes into view.
class LibraryCardList : public QListView
{
    Q_OBJECT

public:
    // What can be done with the card of a row.
    struct CardActions
    {
        std::function<bool()> showsStowlyAction;
        std::function<bool(int row)> canAddToStowly;
        std::function<void(int row)> addToStowly;
        std::function<void(int row)> reveal;
        // Records only: taking a successful filing back.
        std::function<bool(int row)> canUndo = {};
        std::function<void(int row)> undo = {};
    };

    // The list owns the model; the caller sets the delegate that paints its cards.
    LibraryCardList(LibraryListModel* model, CardActions actions, QWidget* parent = nullptr);

    [[nodiscard]] LibraryListModel* cards() const { return m_model; }
    // The context menu of a row as it would open now: the companion entry is checked at this moment.
    [[nodiscard]] std::unique_ptr<QMenu> makeContextMenu(int row);
    [[nodiscard]] QStringList accessibleActionNames() const;
    bool triggerAccessibleAction(int row, const QString& name);
    // Asks for the next page when the last card can be seen.
    void requestNextPageIfLastCardVisible();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    LibraryListModel* m_model;
    CardActions m_actions;
};

} // namespace quorvel
