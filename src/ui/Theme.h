#pragma once

#include <QColor>
#include <QPalette>

namespace quorvel {

// The semantic colours of the views, derived from a palette. A dark window colour selects the
// dark variant, so text and symbols stay readable on a dark desktop theme.
struct Theme
{
    // What a coloured element stands for; views store the tone, never the colour.
    enum class Tone {
        primary,
        secondary,
        tertiary,
        accent,
        warning, // orange
        running, // green
        quit,    // red
        onAccent // white content on the accent fill
    };

    bool isDark = false;
    QColor primary;
    QColor secondary;
    QColor tertiary;
    QColor accent;
    QColor warning;
    QColor running;
    QColor quit;
    QColor onAccent;
    QColor sectionBackground;
    QColor separator;

    [[nodiscard]] static Theme from(const QPalette& palette);
    [[nodiscard]] QColor color(Tone tone) const;
};

} // namespace quorvel
