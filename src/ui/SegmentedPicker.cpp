/*
 * Builds a row of joined buttons in an exclusive group, where a button's id is the index of its
 * choice. A user's click and choose() both go through the button's click, so idClicked fires and
 * the callback runs. setCurrent only checks the button, which is no click, so an owner can mirror
 * its own state without being called back.
 */
#include "ui/SegmentedPicker.h"

#include "ui/Theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace quorvel {

namespace {

// One segment, drawn from the palette at every paint: the chosen one filled with the accent
// colour, so the choice reads in a light and a dark palette alike.
class Segment : public QPushButton
{
public:
    // A single choice is both first and last and keeps all four corners round.
    Segment(const QString& text, bool first, bool last, QWidget* parent)
        : QPushButton(text, parent), m_first(first), m_last(last)
    {
    }

    [[nodiscard]] QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 20, metrics.height() + 10};
    }
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Theme theme = Theme::from(palette());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps the 1-pixel outline sharp and inside the widget.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        constexpr qreal radius = 6;
        QPainterPath shape;
        shape.addRoundedRect(frame, radius, radius);
        // Only the outer ends are rounded.
        QPainterPath square;
        // A plain rectangle over the left half squares off its two corners; the next test does the
        // same on the right. A middle segment gets both.
        if (!m_first)
            square.addRect(QRectF(frame.left(), frame.top(), frame.width() / 2, frame.height()));
        if (!m_last)
            square.addRect(QRectF(frame.center().x(), frame.top(), frame.width() / 2, frame.height()));
        // Uniting the paths leaves one outline, so drawPath draws no line where the pieces
        // overlap.
        shape = shape.united(square);
        const QColor fill = isChecked() ? theme.accent : theme.sectionBackground;
        painter.fillPath(shape, isDown() ? fill.darker(115) : fill);
        painter.setPen(QPen(isChecked() ? theme.accent : theme.separator, 1));
        painter.drawPath(shape);
        // Disabled wins over checked: a disabled chosen segment gets the tertiary text colour.
        painter.setPen(!isEnabled() ? theme.tertiary : isChecked() ? theme.onAccent : theme.primary);
        painter.drawText(rect(), Qt::AlignCenter, text());
        if (hasFocus()) {
            painter.setPen(QPen(theme.accent, 1, Qt::DotLine));
            painter.drawRoundedRect(frame.adjusted(2, 2, -2, -2), radius - 2, radius - 2);
        }
    }

private:
    bool m_first;
    bool m_last;
};

} // namespace

SegmentedPicker::SegmentedPicker(const QString& label, const QStringList& choices, std::function<void(int)> onChoose,
                                 QWidget* parent)
    : QWidget(parent), m_group(new QButtonGroup(this)), m_onChoose(std::move(onChoose))
{
    setAccessibleName(label);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int index = 0; index < choices.size(); ++index) {
        auto* button = new Segment(choices.at(index), index == 0, index == choices.size() - 1, this);
        button->setCheckable(true);
        // In a dialog, Qt makes push buttons auto-default, and Enter could then choose a segment.
        button->setAutoDefault(false);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_group->addButton(button, index);
        row->addWidget(button);
    }
    m_group->setExclusive(true);
    // Clicking the segment already chosen also reports its index, so the callback must accept a
    // repeated value.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int choice) {
        if (m_onChoose)
            m_onChoose(choice);
    });
    setCurrent(0);
}

void SegmentedPicker::setCurrent(int choice)
{
    // An index without a button gives null and leaves the choice as it was.
    if (QAbstractButton* button = m_group->button(choice))
        button->setChecked(true);
}

int SegmentedPicker::current() const
{
    // Gives -1 when nothing is checked, as with an empty list of choices.
    return m_group->checkedId();
}

void SegmentedPicker::choose(int choice)
{
    // click() does nothing on a disabled button, so a disabled picker ignores this call.
    if (QAbstractButton* button = m_group->button(choice))
        button->click();
}

} // namespace quorvel
