#pragma once

#include "ui/Theme.h"

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QString>

class QPainter;
class QStyleOptionViewItem;

namespace quorvel {

// The text styles of the activity browser's cards, from the list's font.
struct CardFonts
{
    QFont name;         // subheadline, semibold
    QFont badge;        // caption, semibold: the presence or outcome
    QFont caption;      // caption
    QFont monospaced;   // caption, fixed pitch: paths
    QFont detailMedium; // the smallest caption, medium: category and trigger
    QFont detail;       // the smallest caption: size and date

    [[nodiscard]] static CardFonts from(const QFont& base);
};

// Draws the parts every card shares: the rounded background, symbol-and-text runs on a common
// baseline, and texts shortened in the middle where the width runs out. Tinted symbols are kept
// once made, so scrolling draws no symbol twice.
class CardPainter
{
public:
    static constexpr int listInset = 14;
    static constexpr int cardSpacing = 10;
    static constexpr int cardInset = 12;
    static constexpr int columnSpacing = 9;
    static constexpr int symbolGap = 4;

    CardPainter(QPainter& painter, const Theme& theme);

    // Draws the card of a list row, lighter while the pointer is over it; returns the area inside its
    // inset, where the content goes.
    QRect drawCard(const QStyleOptionViewItem& row);
    // A symbol followed by a text, on the baseline; returns the width used.
    int symbolText(int x, int baseline, const QString& symbol, const QColor& color, const QString& text,
                   const QFont& font);
    [[nodiscard]] static int symbolTextWidth(const QString& text, const QFont& font);
    // The text on the baseline within `width`, shortened as `mode` says.
    void text(int x, int baseline, int width, const QString& text, const QFont& font, const QColor& color,
              Qt::TextElideMode mode = Qt::ElideMiddle);
    // The symbol in the text's height, its top placed for the baseline.
    void symbol(int x, int baseline, const QString& symbol, const QColor& color, const QFont& font);

    [[nodiscard]] static int symbolSize(const QFont& font);
    [[nodiscard]] const Theme& theme() const { return m_theme; }

private:
    QPainter& m_painter;
    const Theme& m_theme;
};

} // namespace quorvel
