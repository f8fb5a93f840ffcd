/*
 * Wraps a tool button around a menu that its users fill through entries(). The symbol's name is
 * kept beside the icon, so that the icon can be tinted afresh when the palette changes.
 */
#include "ui/FilterMenuButton.h"

#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QMenu>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace quorvel {

FilterMenuButton::FilterMenuButton(QWidget* parent) : QToolButton(parent), m_menu(new QMenu(this))
{
    setMenu(m_menu);
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    setIconSize(QSize(14, 14));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FilterMenuButton::setLabel(const QString& text, const QString& symbol)
{
    setText(text);
    // A new text with the same symbol skips the tinting.
    if (symbol != m_symbol) {
        m_symbol = symbol;
        applySymbol();
    }
}

void FilterMenuButton::applySymbol()
{
    setIcon(m_symbol.isEmpty() ? QIcon() : SymbolIcons::tintedIcon(m_symbol, Theme::from(palette()).primary));
}

void FilterMenuButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // Cleared only in this copy of the style option, so the arrow is not painted but the button
    // still opens its menu.
    option.features &= ~QStyleOptionToolButton::HasMenu;
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

void FilterMenuButton::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applySymbol();
}

} // namespace quorvel
