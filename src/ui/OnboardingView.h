#pragma once

#include <QWidget>

namespace quorvel {

class QuorvelController;

// The welcome window's content: authorise the folder, choose the start-up options, finish.
class OnboardingView : public QWidget
{
    Q_OBJECT

public:
    explicit OnboardingView(QuorvelController& controller, QWidget* parent = nullptr);

private:
    QuorvelController& m_controller;
};

} // namespace quorvel
