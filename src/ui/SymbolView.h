#pragma once

#include "ui/Theme.h"

#include <QIcon>
#include <QWidget>

namespace quorvel {

// A decorative symbol: drawn in a theme tone (optionally on a tinted circle), hidden from
// accessibility and never focused.
class SymbolView : public QWidget
{
    Q_OBJECT

public:
    SymbolView(const QString& symbol, int symbolSize, Theme::Tone tone, QWidget* parent = nullptr);

    void setSymbol(const QString& symbol, Theme::Tone tone);
    // The frame the symbol is centred in (wider than the symbol for aligned columns).
    void setFrameSize(int width, int height);
    // A circle of this diameter behind the symbol, filled with the tone at low opacity.
    void setCircleDiameter(int diameter);
    // A picture of its own colours instead of a tinted symbol (the application icon).
    void setPicture(const QIcon& picture);

    [[nodiscard]] const QString& symbol() const { return m_symbol; }
    [[nodiscard]] Theme::Tone tone() const { return m_tone; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    int m_symbolSize;
    Theme::Tone m_tone;
    QSize m_frame;
    int m_circleDiameter = 0;
    QIcon m_picture;
};

} // namespace quorvel
