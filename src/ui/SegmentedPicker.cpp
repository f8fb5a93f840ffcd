#include "ui/SegmentedPicker.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

namespace quorvel {

SegmentedPicker::SegmentedPicker(const QString& label, const QStringList& choices, std::function<void(int)> onChoose,
                                 QWidget* parent)
    : QWidget(parent), m_group(new QButtonGroup(this)), m_onChoose(std::move(onChoose))
{
    setAccessibleName(label);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int index = 0; index < choices.size(); ++index) {
        auto* button = new QPushButton(choices.at(index), this);
        button->setCheckable(true);
        button->setAutoDefault(false);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(choices.at(index)) + 20);
        m_group->addButton(button, index);
        row->addWidget(button);
    }
    m_group->setExclusive(true);
    connect(m_group, &QButtonGroup::idClicked, this, [this](int choice) {
        if (m_onChoose)
            m_onChoose(choice);
    });
    setCurrent(0);
}

void SegmentedPicker::setCurrent(int choice)
{
    if (QAbstractButton* button = m_group->button(choice))
        button->setChecked(true);
}

int SegmentedPicker::current() const
{
    return m_group->checkedId();
}

void SegmentedPicker::choose(int choice)
{
    if (QAbstractButton* button = m_group->button(choice))
        button->click();
}

} // namespace quorvel
