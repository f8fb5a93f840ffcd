/*
 * Lays out one numbered card, with a badge and title in a header above content supplied by the
 * caller, and paints the rounded panel behind them. Badge and card read their colours from the
 * palette at each paint, so a repaint is enough to follow a theme change.
 */
#include "ui/SetupCard.h"

#include "ui/QuorvelAccessibility.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// The step number on a 22-pixel accent circle; decoration only, the card's label names the step.
class StepBadge : public QWidget
{
public:
    // Taken by value and moved, so a temporary string is not copied.
    StepBadge(QString step, QWidget* parent) : QWidget(parent), m_step(std::move(step))
    {
        QuorvelAccessibility::markDecorative(this);
        setFixedSize(22, 22);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Theme theme = Theme::from(palette());
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.accent);
        painter.drawEllipse(QRectF(rect()));
        painter.setPen(theme.onAccent);
        // Based on the widget's own font.
        QFont digits = Typography::semibold(Typography::font(Typography::Style::caption, font()));
        painter.setFont(digits);
        painter.drawText(rect(), Qt::AlignCenter, m_step);
    }

private:
    QString m_step;
};

} // namespace

SetupCard::SetupCard(const QString& step, const QString& title, QWidget* content, QWidget* parent)
    : AccessibleElement(QAccessible::Grouping, Children::contain, parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(14);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new StepBadge(step, this));
    header->addWidget(new ThemedLabel(title, Typography::Style::headline, Theme::Tone::primary, this), 1);
    column->addLayout(header);
    // The card becomes the content's parent and deletes it with itself, so callers must pass a
    // valid widget and not delete it later.
    content->setParent(this);
    column->addWidget(content);
    setAccessibleName(tr("第 %1 步：%2").arg(step, title));
}

} // namespace quorvel

namespace quorvel {

void SetupCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::from(palette()).sectionBackground);
    // A parent paints before its children, so this lies behind the header and the content.
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

} // namespace quorvel
