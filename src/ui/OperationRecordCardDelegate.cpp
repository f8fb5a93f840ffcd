/*
 * Measures and paints one record card per list row. sizeHint() and paint() both go through
 * layout(), so the height a row reserves and the places its lines are drawn come from the same
 * font metrics. Both depend on the content width, since a failure's reason wraps in it. The model
 * must be an OperationRecordListModel; for another one sizeHint() returns an invalid size and
 * paint() draws nothing.
 */
#include "ui/OperationRecordCardDelegate.h"

#include "records/OperationRecord.h"
#include "ui/LibraryTexts.h"
#include "ui/OperationRecordListModel.h"

#include <QAbstractScrollArea>
#include <QPainter>

namespace quorvel {

namespace {

constexpr int pathRowSpacing = 7;
const QString failureSymbol = QStringLiteral("exclamationmark.triangle");

int lineHeight(std::initializer_list<const QFont*> fonts)
{
    int height = 0;
    for (const QFont* font : fonts)
        height = std::max(height, QFontMetrics(*font).height());
    return height;
}

// Texts in different fonts on one line share the largest ascent as their baseline: with ascents of
// 12, 10 and 9, all sit 12 below the line's top.
int lineAscent(std::initializer_list<const QFont*> fonts)
{
    int ascent = 0;
    for (const QFont* font : fonts)
        ascent = std::max(ascent, QFontMetrics(*font).ascent());
    return ascent;
}

} // namespace

// Where each line of a card starts, from the card's content top.
struct OperationRecordCardDelegate::Layout
{
    int headlineAscent = 0;
    int detailsTop = 0;
    int pathsTop = 0;
    int pathRowHeight = 0;
    int failureTop = 0;
    QRect failureText; // relative to the content's top left; empty without a failure
    int height = 0;    // of the content
};

OperationRecordCardDelegate::OperationRecordCardDelegate(QWidget* list) : QStyledItemDelegate(list), m_list(list)
{
}

const CardFonts& OperationRecordCardDelegate::fonts(const QFont& base) const
{
    // The flag covers the first call, when the default m_base could already equal `base` while
    // m_fonts is not yet built. The returned reference points into this cache, so a later call
    // with another font changes what it refers to.
    if (!m_hasFonts || m_base != base) {
        m_base = base;
        m_fonts = CardFonts::from(base);
        m_hasFonts = true;
    }
    return m_fonts;
}

bool OperationRecordCardDelegate::showsFailure(const OperationRecord& record)
{
    // A failed record without a reason gets no extra line. layout() and paint() dereference
    // errorMessage only after this test, so it has to keep checking that a message exists.
    return !record.succeeded && record.errorMessage && !record.errorMessage->isEmpty();
}

OperationRecordCardDelegate::Layout OperationRecordCardDelegate::layout(const OperationRecord& record,
                                                                        const CardFonts& font, int contentWidth) const
{
    Layout result;
    result.headlineAscent = lineAscent({&font.name, &font.badge, &font.caption});
    result.detailsTop = lineHeight({&font.name, &font.badge, &font.caption}) + CardPainter::columnSpacing;
    result.pathsTop = result.detailsTop + QFontMetrics(font.detailMedium).height() + CardPainter::columnSpacing;
    result.pathRowHeight = lineHeight({&font.detailMedium, &font.monospaced});
    // Two path rows with one gap between them: with pathsTop at 50 and rows of 16, the height is
    // 50 + 32 + 7 = 89.
    result.height = result.pathsTop + 2 * result.pathRowHeight + pathRowSpacing;
    if (showsFailure(record)) {
        result.failureTop = result.height + CardPainter::columnSpacing;
        const int textX = CardPainter::symbolSize(font.caption) + CardPainter::symbolGap;
        // Measured with the wrap flags that paint() draws with; other flags could break the lines
        // elsewhere and outgrow the row. The width is held at 40 or more: a content width of 50
        // with textX at 20 leaves 30, so 40 is used.
        const QRect wrapped = QFontMetrics(font.caption)
                                  .boundingRect(QRect(0, 0, std::max(contentWidth - textX, 40), 100000),
                                                Qt::TextWordWrap | Qt::TextWrapAnywhere, *record.errorMessage);
        result.failureText = QRect(textX, result.failureTop, std::max(contentWidth - textX, 40), wrapped.height());
        result.height = result.failureTop + wrapped.height();
    }
    return result;
}

QSize OperationRecordCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const OperationRecordListModel*>(index.model());
    if (!model)
        return {};
    const auto* area = qobject_cast<QAbstractScrollArea*>(m_list.data());
    // The option's own width serves only when the list is gone or is no scroll area. The content
    // width derived from this has to match the rectangle drawCard() gives paint(), or the reason
    // may wrap into more lines than the row has room for.
    const int rowWidth = area ? area->viewport()->width() : option.rect.width();
    const int contentWidth = rowWidth - 2 * CardPainter::listInset - 2 * CardPainter::cardInset;
    const Layout lines = layout(model->record(index.row()), fonts(option.font), contentWidth);
    return {rowWidth, lines.height + 2 * CardPainter::cardInset + CardPainter::cardSpacing};
}

void OperationRecordCardDelegate::paintPathRow(CardPainter& card, int x, int baseline, int width, const QString& label,
                                               const QString& path, const CardFonts& font) const
{
    card.text(x, baseline, pathLabelWidth, label, font.detailMedium, card.theme().secondary, Qt::ElideRight);
    // Paths start 42 + 8 = 50 from the row's left whatever the label's length, so the two line up;
    // a row 300 wide leaves the path 250.
    const int pathX = x + pathLabelWidth + 8;
    card.text(pathX, baseline, width - (pathX - x), path, font.monospaced, card.theme().secondary);
}

void OperationRecordCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    const auto* model = qobject_cast<const OperationRecordListModel*>(index.model());
    if (!model)
        return;
    const OperationRecord& record = model->record(index.row());
    const CardFonts& font = fonts(option.font);
    const Theme theme = Theme::from(option.palette);
    painter->save();
    CardPainter card(*painter, theme);
    const QRect content = card.drawCard(option);
    const Layout lines = layout(record, font, content.width());

    // Outcome, name, and the time at the end.
    int baseline = content.top() + lines.headlineAscent;
    int x = content.left();
    x += card.symbolText(
        x, baseline, record.succeeded ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.circle.fill"),
        record.succeeded ? theme.running : theme.quit, LibraryTexts::outcomeText(record), font.badge);
    x += 8;
    const QString time = LibraryTexts::dateTimeText(record.performedAt);
    // QRect::right() is left + width - 1, hence the + 1. With content from 10 and 300 wide the
    // edge is 310, and a time 60 wide starts at 250. The name then gets what remains: from x = 90
    // that is 250 - 8 - 90 = 152.
    const int timeX = content.right() + 1 - QFontMetrics(font.caption).horizontalAdvance(time);
    card.text(timeX, baseline, content.right() + 1 - timeX, time, font.caption, theme.secondary, Qt::ElideNone);
    card.text(x, baseline, timeX - 8 - x, record.fileName, font.name, theme.primary);

    // Category and trigger.
    baseline = content.top() + lines.detailsTop + QFontMetrics(font.detailMedium).ascent();
    x = content.left();
    x += card.symbolText(x, baseline, systemImage(record.fileCategory), theme.secondary,
                         displayName(record.fileCategory), font.detailMedium);
    x += 8;
    // An undo says so instead of how the filing it took back was started.
    const QString how = record.operationKind == HistoryOperationKind::undoFiling ? displayName(record.operationKind)
                                                                                 : displayName(record.trigger);
    card.text(x, baseline, content.right() - x, how, font.detailMedium, theme.secondary, Qt::ElideRight);

    // Where it was and where it went.
    const int pathAscent = lineAscent({&font.detailMedium, &font.monospaced});
    baseline = content.top() + lines.pathsTop + pathAscent;
    paintPathRow(card, content.left(), baseline, content.width(), tr("原位置"), record.sourcePath, font);
    baseline += lines.pathRowHeight + pathRowSpacing;
    paintPathRow(card, content.left(), baseline, content.width(), tr("目标位置"), record.destinationPath, font);

    if (showsFailure(record)) {
        // The symbol is placed by its baseline but the reason by its top, so adding the ascent
        // puts the symbol on the reason's first line.
        const int failureBaseline = content.top() + lines.failureTop + QFontMetrics(font.caption).ascent();
        card.symbol(content.left(), failureBaseline, failureSymbol, theme.quit, font.caption);
        painter->setFont(font.caption);
        painter->setPen(theme.quit);
        painter->drawText(lines.failureText.translated(content.topLeft()),
                          Qt::TextWordWrap | Qt::TextWrapAnywhere | Qt::AlignLeft | Qt::AlignTop, *record.errorMessage);
    }
    painter->restore();
}

} // namespace quorvel
