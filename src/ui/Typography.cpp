/*
 * Derives the font of a text style from a base font by changing only size and weight, so the
 * family and other attributes carry over.
 */
#include "ui/Typography.h"

namespace quorvel {

QFont Typography::font(Style style, const QFont& base)
{
    QFont font = base;
    // pointSizeF() is -1 for a font sized in pixels; 10 points then stands in, which makes a title
    // 15.5 points, while body and headline keep the pixel size.
    const qreal size = base.pointSizeF() > 0 ? base.pointSizeF() : 10.0;
    switch (style) {
    case Style::body:
        break;
    case Style::title:
        font.setPointSizeF(size * 1.55);
        font.setWeight(QFont::Bold);
        break;
    case Style::headline:
        font.setWeight(QFont::DemiBold);
        break;
    case Style::subheadline:
        font.setPointSizeF(size * 0.95);
        break;
    case Style::caption:
        font.setPointSizeF(size * 0.86);
        break;
    }
    return font;
}

QFont Typography::semibold(QFont font)
{
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace quorvel
