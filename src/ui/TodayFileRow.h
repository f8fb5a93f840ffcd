#pragma once

#include "controller/TodayFileItem.h"

#include <QWidget>

#include <functional>
#include <memory>

class QMenu;

namespace quorvel {

// One entry of today's list: its symbol, name and completion time. Accessibility reads it as
// one element with the actions "在访达中显示" and, with the companion, "添加到Stowly".
class TodayFileRow : public QWidget
{
    Q_OBJECT

public:
    [[nodiscard]] static QString revealActionName() { return tr("在访达中显示"); }
    [[nodiscard]] static QString addToStowlyActionName() { return tr("添加到Stowly"); }

    TodayFileRow(TodayFileItem file, bool showsStowlyAction, std::function<bool()> canAddToStowly,
                 std::function<void()> onAddToStowly, std::function<void()> onRevealInFinder,
                 QWidget* parent = nullptr);

    [[nodiscard]] const TodayFileItem& file() const { return m_file; }
    // The completion time as the row shows it.
    [[nodiscard]] static QString timeText(const QDateTime& completedAt);

    [[nodiscard]] QStringList accessibleActionNames() const;
    bool triggerAccessibleAction(const QString& name);
    // The context menu as it would open now (the companion entry is checked at this moment).
    [[nodiscard]] std::unique_ptr<QMenu> makeContextMenu();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    TodayFileItem m_file;
    bool m_showsStowlyAction;
    std::function<bool()> m_canAddToStowly;
    std::function<void()> m_onAddToStowly;
    std::function<void()> m_onRevealInFinder;
};

} // namespace quorvel
