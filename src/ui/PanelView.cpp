#include "ui/PanelView.h"

namespace quorvel {

PanelView::PanelView(QuorvelController& controller, QuorvelUpdater& updater, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_updater(updater)
{
}

} // namespace quorvel
