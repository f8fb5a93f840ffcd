#include "ui/OnboardingView.h"

namespace quorvel {

OnboardingView::OnboardingView(QuorvelController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller)
{
}

} // namespace quorvel
