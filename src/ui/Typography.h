#pragma once

#include <QFont>

namespace quorvel {

// The text styles of the views, scaled from the application font so that a larger desktop
// font grows every view with it.
class Typography
{
public:
    enum class Style { body, title, headline, subheadline, caption };

    [[nodiscard]] static QFont font(Style style, const QFont& base);
    [[nodiscard]] static QFont semibold(QFont font);
};

} // namespace quorvel
