#pragma once

#include "ui/Theme.h"
#include "ui/Typography.h"

#include <QLabel>

namespace quorvel {

// A label in one text style and theme tone; it recolours itself when the palette changes.
class ThemedLabel : public QLabel
{
    Q_OBJECT

public:
    ThemedLabel(const QString& text, Typography::Style style, Theme::Tone tone, QWidget* parent = nullptr);

    void setTone(Theme::Tone tone);
    void setSemibold(bool semibold);
    // One line, shortened with an ellipsis where the width runs out; text() stays whole.
    void setElideMode(Qt::TextElideMode mode);
    [[nodiscard]] Theme::Tone tone() const { return m_tone; }
    // The colour the label is drawn in now.
    [[nodiscard]] QColor textColor() const { return palette().color(QPalette::WindowText); }
    // Labels keep a font of their own, so a new desktop font reaches them only through the view
    // that holds them: it restyles every label below it.
    static void restyleAll(QWidget* root);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyStyle();

    Typography::Style m_style;
    Theme::Tone m_tone;
    bool m_semibold = false;
    Qt::TextElideMode m_elideMode = Qt::ElideNone;
    bool m_applying = false;
};

} // namespace quorvel
