/*
 * Puts the onboarding view in a top-level window whose closing depends on one constructor flag.
 * The flag chooses the title bar buttons and makes closeEvent() refuse until finish() has been
 * called. bringToFront() centres the window on its first call only and keeps its position
 * afterwards.
 */
#include "app/OnboardingWindow.h"

#include "ui/OnboardingView.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace quorvel {

namespace {

Qt::WindowFlags flagsFor(bool requiresCompletion)
{
    // CustomizeWindowHint drops the default title bar buttons, so only those named here are
    // requested.
    const Qt::WindowFlags titled = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (requiresCompletion)
        return titled;
    return titled | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint;
}

} // namespace

OnboardingWindow::OnboardingWindow(QuorvelController& controller, bool requiresCompletion, QWidget* parent)
    : QWidget(parent, flagsFor(requiresCompletion)), m_requiresCompletion(requiresCompletion)
{
    setWindowTitle(title());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new OnboardingView(controller, this));
    setMinimumSize(minimumContentSize);
    resize(contentSize);
}

void OnboardingWindow::bringToFront()
{
    if (m_placed) {
        showNormal();
    } else {
        centreOnScreen();
        showNormal();
        // Only a shown window knows its frame: centred again, title bar included.
        centreOnScreen();
        m_placed = true;
    }
    raise();
    activateWindow();
}

void OnboardingWindow::finish()
{
    // Must be set before close(), which runs closeEvent() at once and would otherwise be refused.
    m_finished = true;
    close();
}

void OnboardingWindow::closeEvent(QCloseEvent* event)
{
    if (m_requiresCompletion && !m_finished) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void OnboardingWindow::centreOnScreen()
{
    // Without a screen the window stays where it is.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

} // namespace quorvel
