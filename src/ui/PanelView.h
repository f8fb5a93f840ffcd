#pragma once

#include <QWidget>

namespace quorvel {

class QuorvelController;
class QuorvelUpdater;

// The content of the tray panel: settings, the activity browser or the main panel, as the
// controller's flags choose.
class PanelView : public QWidget
{
    Q_OBJECT

public:
    PanelView(QuorvelController& controller, QuorvelUpdater& updater, QWidget* parent = nullptr);

    // Quit was chosen: the controller has been stopped; the shell ends the application.
    Q_SIGNAL void quitRequested();

private:
    QuorvelController& m_controller;
    QuorvelUpdater& m_updater;
};

} // namespace quorvel
