#pragma once

#include "ui/CardPainter.h"

#include <QPointer>
#include <QStyledItemDelegate>

class QWidget;

namespace quorvel {

struct OperationRecord;

// Paints a filing attempt as its card: outcome, name and time; category and trigger; where the
// item was and where it went; for a failure, its reason over as many lines as it needs.
class OperationRecordCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int pathLabelWidth = 42;

    // `list` gives the width that a failure's reason wraps in.
    explicit OperationRecordCardDelegate(QWidget* list);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    struct Layout;
    [[nodiscard]] Layout layout(const OperationRecord& record, const CardFonts& fonts, int contentWidth) const;
    [[nodiscard]] const CardFonts& fonts(const QFont& base) const;
    [[nodiscard]] static bool showsFailure(const OperationRecord& record);
    void paintPathRow(CardPainter& card, int x, int baseline, int width, const QString& label, const QString& path,
                      const CardFonts& fonts) const;

    QPointer<QWidget> m_list;
    mutable QFont m_base;
    mutable CardFonts m_fonts;
    mutable bool m_hasFonts = false;
};

} // namespace quorvel
