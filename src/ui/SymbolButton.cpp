#include "ui/SymbolButton.h"

#include "ui/SymbolIcons.h"

#include <QEvent>

namespace quorvel {

SymbolButton::SymbolButton(const QString& text, const QString& symbol, Theme::Tone tone, QWidget* parent)
    : QPushButton(text, parent), m_symbol(symbol), m_tone(tone)
{
    applyTone();
}

void SymbolButton::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    applyTone();
}

void SymbolButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !m_applying)
        applyTone();
}

void SymbolButton::applyTone()
{
    m_applying = true;
    const Theme theme = Theme::from(palette());
    QColor color = m_tone == Theme::Tone::primary ? palette().color(QPalette::ButtonText) : theme.color(m_tone);
    if (m_tone != Theme::Tone::primary) {
        QPalette colours = palette();
        colours.setColor(QPalette::ButtonText, color);
        setPalette(colours);
    }
    if (!m_symbol.isEmpty())
        setIcon(SymbolIcons::tintedIcon(m_symbol, color));
    m_applying = false;
}

} // namespace quorvel
