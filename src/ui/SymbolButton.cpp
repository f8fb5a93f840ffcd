/*
 * Keeps a push button's text and icon in one tone while the palette changes. The constructor,
 * setSymbol and palette change events all lead to applyTone, which colours the text through the
 * button's palette and rebuilds the icon.
 */
#include "ui/SymbolButton.h"

#include "ui/SymbolIcons.h"

#include <QEvent>

namespace quorvel {

SymbolButton* SymbolButton::backToPanel(const QString& closing, QWidget* parent)
{
    auto* back = new SymbolButton({}, QStringLiteral("chevron.left"), Theme::Tone::primary, parent);
    back->setObjectName(QStringLiteral("backButton"));
    back->setFlat(true);
    back->setFixedSize(24, 24);
    back->setIconSize(QSize(14, 14));
    back->setToolTip(tr("返回"));
    back->setAccessibleName(tr("返回主面板"));
    back->setAccessibleDescription(closing);
    return back;
}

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
    // setPalette in applyTone sends this event again; without the m_applying check the two would
    // call each other in a loop.
    if (event->type() == QEvent::PaletteChange && !m_applying)
        applyTone();
}

void SymbolButton::applyTone()
{
    m_applying = true;
    const Theme theme = Theme::from(palette());
    QColor color = m_tone == Theme::Tone::primary ? palette().color(QPalette::ButtonText) : theme.color(m_tone);
    // The primary tone uses the palette's ButtonText as it is, so it needs no palette of its own
    // and keeps inheriting the colour.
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
