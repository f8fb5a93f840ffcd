#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace quorvel {

// The compact switch: a 30 × 16 capsule with a 12-pixel knob, blue when on. It shows the value it
// is given; a click only asks for the other value (the owner decides what is shown next). The
// drawn switch is hidden from accessibility: its row is the accessible element.
class QuorvelCompactToggleStyle : public QWidget
{
    Q_OBJECT

public:
    explicit QuorvelCompactToggleStyle(QWidget* parent = nullptr);

    [[nodiscard]] bool isChecked() const { return m_checked; }
    // Moves the knob to the value with a 0.15 s ease-in-out.
    void setChecked(bool checked);

    [[nodiscard]] QSize sizeHint() const override { return {30, 16}; }
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

    Q_SIGNAL void toggleRequested(bool checked);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_checked = false;
    bool m_pressed = false;
    qreal m_position = 0.0; // 0: leading end, 1: trailing end
    QVariantAnimation m_animation;
};

} // namespace quorvel
