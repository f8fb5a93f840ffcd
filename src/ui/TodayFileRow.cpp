/*
 * Builds a file entry from a symbol, a shortened name and a time, and offers its actions in two
 * ways: as a context menu and by name for accessibility. Both end in the callbacks given to the
 * constructor; the row itself does not touch the file. m_showsStowlyAction decides in both whether
 * the second action exists.
 */
#include "ui/TodayFileRow.h"

#include "ui/QuorvelAccessibility.h"
#include "ui/SymbolIcons.h"
#include "ui/SymbolView.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>

namespace quorvel {

// onRevealInFinder must hold a function, since calling an empty std::function throws. The two
// Stowly callbacks are called only when showsStowlyAction is true and may be empty otherwise.
TodayFileRow::TodayFileRow(TodayFileItem file, bool showsStowlyAction, std::function<bool()> canAddToStowly,
                           std::function<void()> onAddToStowly, std::function<void()> onRevealInFinder, QWidget* parent)
    : QWidget(parent), m_file(std::move(file)), m_showsStowlyAction(showsStowlyAction),
      m_canAddToStowly(std::move(canAddToStowly)), m_onAddToStowly(std::move(onAddToStowly)),
      m_onRevealInFinder(std::move(onRevealInFinder))
{
    QuorvelAccessibility::install();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 5, 0, 5);
    layout->setSpacing(9);
    auto* symbol = new SymbolView(m_file.isDirectory ? QStringLiteral("folder") : QStringLiteral("doc"), 15,
                                  Theme::Tone::secondary, this);
    symbol->setFrameSize(18, 16);
    layout->addWidget(symbol);

    auto* name = new ThemedLabel(m_file.name, Typography::Style::subheadline, Theme::Tone::primary, this);
    // An elided label's text width is ignored by the layout, so without a minimum the name could
    // shrink to nothing.
    name->setMinimumWidth(80);
    // Shortening in the middle keeps the end of the name, and so its extension, in view.
    name->setElideMode(Qt::ElideMiddle);
    layout->addWidget(name, 1);
    const QString time = timeText(m_file.completedAt);
    layout->addWidget(new ThemedLabel(time, Typography::Style::caption, Theme::Tone::tertiary, this));

    setToolTip(m_file.name);
    // Both values go into one arg call, so a "%2" inside a file name is not taken for the place of
    // the time.
    setAccessibleName(tr("%1，完成于 %2").arg(m_file.name, time));
}

QString TodayFileRow::timeText(const QDateTime& completedAt)
{
    // Converted to local time before the date is dropped: 23:30 UTC shows as 07:30 in a UTC+8
    // zone, in the default locale's short format.
    return QLocale().toString(completedAt.toLocalTime().time(), QLocale::ShortFormat);
}

QStringList TodayFileRow::accessibleActionNames() const
{
    QStringList names{revealActionName()};
    if (m_showsStowlyAction)
        names.append(addToStowlyActionName());
    return names;
}

bool TodayFileRow::triggerAccessibleAction(const QString& name)
{
    if (name == revealActionName()) {
        m_onRevealInFinder();
        return true;
    }
    // Names are compared as translated text, so callers should pass a string from
    // accessibleActionNames. When the action is not shown, its name returns false like an unknown
    // one.
    if (name == addToStowlyActionName() && m_showsStowlyAction) {
        m_onAddToStowly();
        return true;
    }
    return false;
}

std::unique_ptr<QMenu> TodayFileRow::makeContextMenu()
{
    // The row is the menu's parent, but the caller owns it. Deleting the menu removes it from the
    // row's children, so it is freed once, provided it goes before the row.
    auto menu = std::make_unique<QMenu>(this);
    const QColor color = Theme::from(palette()).primary;
    if (m_showsStowlyAction) {
        QAction* add = menu->addAction(SymbolIcons::tintedIcon(QStringLiteral("tray.and.arrow.down"), color),
                                       addToStowlyActionName(), this, [this] { m_onAddToStowly(); });
        add->setEnabled(m_canAddToStowly());
        menu->addSeparator();
    }
    menu->addAction(SymbolIcons::tintedIcon(QStringLiteral("folder"), color), revealActionName(), this,
                    [this] { m_onRevealInFinder(); });
    return menu;
}

void TodayFileRow::contextMenuEvent(QContextMenuEvent* event)
{
    const std::unique_ptr<QMenu> menu = makeContextMenu();
    // exec returns only after the menu has closed, so the menu can be deleted when this function
    // ends.
    menu->exec(event->globalPos());
}

} // namespace quorvel
