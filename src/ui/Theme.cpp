/*
 * Builds a set of colours from a palette and hands them out by tone. It reads the window, text and
 * highlight colours, replaces the last two where they stand out too little, and mixes the softer
 * shades from window and primary. The order matters: isDark selects the replacements, and primary
 * must be final before it is blended.
 */
#include "ui/Theme.h"

#include <cmath>

namespace quorvel {

namespace {

// `amount` of `over` laid on `base`, as an opaque colour.
QColor blend(const QColor& base, const QColor& over, double amount)
{
    // Each channel moves from base towards over: amount 0 gives base and 1 gives over.
    return QColor::fromRgbF(float(base.redF() + (over.redF() - base.redF()) * amount),
                            float(base.greenF() + (over.greenF() - base.greenF()) * amount),
                            float(base.blueF() + (over.blueF() - base.blueF()) * amount));
}

} // namespace

Theme Theme::from(const QPalette& palette)
{
    Theme theme;
    const QColor window = palette.color(QPalette::Window);
    theme.isDark = window.lightnessF() < 0.5;
    // Text is read from the Text role: views recolour WindowText of single labels, never Text.
    theme.primary = palette.color(QPalette::Text);
    // Text at lightness 0.4 on a window at 0.2 differs by only 0.2, so the fixed near-white is
    // used instead.
    if (std::abs(theme.primary.lightnessF() - window.lightnessF()) < 0.35)
        theme.primary = theme.isDark ? QColor(0xf2, 0xf2, 0xf2) : QColor(0x1d, 0x1d, 0x1f);
    // With black text on a white window this gives a grey of 1 - 0.68 = 0.32, stronger than the
    // 0.5 of tertiary.
    theme.secondary = blend(window, theme.primary, 0.68);
    theme.tertiary = blend(window, theme.primary, 0.5);
    theme.accent = palette.color(QPalette::Highlight);
    // The limit is lower than for text, so more of the user's highlight colours are kept.
    if (std::abs(theme.accent.lightnessF() - window.lightnessF()) < 0.2)
        theme.accent = theme.isDark ? QColor(0x40, 0x9c, 0xff) : QColor(0x00, 0x66, 0xcc);
    if (theme.isDark) {
        theme.warning = QColor(0xff, 0xa5, 0x2e);
        theme.running = QColor(0x3d, 0xd6, 0x5c);
        theme.quit = QColor(0xff, 0x6b, 0x61);
    } else {
        theme.warning = QColor(0xb8, 0x5c, 0x00);
        theme.running = QColor(0x1b, 0x85, 0x3a);
        theme.quit = QColor(0xc9, 0x1f, 0x1f);
    }
    theme.onAccent = QColor(Qt::white);
    theme.sectionBackground = blend(window, theme.primary, theme.isDark ? 0.07 : 0.045);
    theme.separator = blend(window, theme.primary, 0.16);
    return theme;
}

QColor Theme::color(Tone tone) const
{
    switch (tone) {
    case Tone::primary:
        return primary;
    case Tone::secondary:
        return secondary;
    case Tone::tertiary:
        return tertiary;
    case Tone::accent:
        return accent;
    case Tone::warning:
        return warning;
    case Tone::running:
        return running;
    case Tone::quit:
        return quit;
    case Tone::onAccent:
        return onAccent;
    }
    // Reached only by a value outside the enumerators, as the switch handles all of them.
    return primary;
}

} // namespace quorvel
