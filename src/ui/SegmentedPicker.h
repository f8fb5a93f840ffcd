#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QButtonGroup;

namespace quorvel {

// A row of joined choices, one of them chosen: a segmented control. Accessibility reads it as a
// group named by its label, each choice a toggle.
class SegmentedPicker : public QWidget
{
    Q_OBJECT

public:
    SegmentedPicker(const QString& label, const QStringList& choices, std::function<void(int)> onChoose,
                    QWidget* parent = nullptr);

    // Shows the choice without reporting it.
    void setCurrent(int choice);
    [[nodiscard]] int current() const;
    // Chooses as a click does.
    void choose(int choice);

private:
    QButtonGroup* m_group;
    std::function<void(int)> m_onChoose;
};

} // namespace quorvel
