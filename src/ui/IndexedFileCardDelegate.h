#pragma once

#include "ui/CardPainter.h"

#include <QStyledItemDelegate>

namespace quorvel {

// Paints a file of the index as its card: presence, name and category; the path; size and
// modification date. Every card has the same height, so long lists lay out at once.
class IndexedFileCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The card's height (without the gap below it) for the list's font.
    [[nodiscard]] static int cardHeight(const CardFonts& fonts);

private:
    [[nodiscard]] const CardFonts& fonts(const QFont& base) const;

    mutable QFont m_base;
    mutable CardFonts m_fonts;
    mutable bool m_hasFonts = false;
};

} // namespace quorvel
