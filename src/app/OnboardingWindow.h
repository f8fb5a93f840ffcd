#pragma once

#include <QWidget>

namespace quorvel {

class QuorvelController;

// The welcome window around the onboarding view. At a first run it must be completed: it has no
// close or minimise button and refuses every request to close (window flags alone do not bind every
// compositor); opened again later from the settings it is an ordinary closable window.
class OnboardingWindow : public QWidget
{
    Q_OBJECT

public:
    [[nodiscard]] static QString title() { return tr("欢迎使用 Quorvel"); }
    static constexpr QSize contentSize{540, 590};
    static constexpr QSize minimumContentSize{500, 520};

    OnboardingWindow(QuorvelController& controller, bool requiresCompletion, QWidget* parent = nullptr);

    [[nodiscard]] bool requiresCompletion() const { return m_requiresCompletion; }
    // Shows it (centred the first time), raises it and activates it.
    void bringToFront();
    // Onboarding is complete: closes it whatever its style.
    void finish();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void centreOnScreen();

    const bool m_requiresCompletion;
    bool m_finished = false;
    bool m_placed = false;
};

} // namespace quorvel
