#pragma once

#include "ui/Theme.h"

#include <QPushButton>

namespace quorvel {

// A bordered button with a symbol, drawn in a theme tone that follows the palette.
class SymbolButton : public QPushButton
{
    Q_OBJECT

public:
    SymbolButton(const QString& text, const QString& symbol, Theme::Tone tone = Theme::Tone::primary,
                 QWidget* parent = nullptr);

    // The flat "chevron.left" button that leads from a screen back to the main panel;
    // `closing` tells assistive technology which screen it closes.
    [[nodiscard]] static SymbolButton* backToPanel(const QString& closing, QWidget* parent);

    void setSymbol(const QString& symbol);
    [[nodiscard]] const QString& symbol() const { return m_symbol; }
    [[nodiscard]] Theme::Tone tone() const { return m_tone; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyTone();

    QString m_symbol;
    Theme::Tone m_tone;
    bool m_applying = false;
};

} // namespace quorvel
