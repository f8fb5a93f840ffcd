/*
 * Holds the given content in one of three window styles. toggle() is the path of a tray click: it
 * hides a visible panel, ignores the click that has just closed a popup, and otherwise shows the
 * panel in the way its style needs. hideEvent() stamps the time that toggle() compares against. A
 * dialog, unlike a popup, does not close on an outside click by itself, so it hides when the
 * application stops being active.
 */
#include "app/PanelWindow.h"

#include "app/PopupPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// A click on the tray icon closes an open popup first (a click elsewhere); the same click must not
// open it again right away.
constexpr qint64 reopenGuardMilliseconds = 300;

Qt::WindowFlags flagsFor(PanelWindow::Presentation presentation)
{
    switch (presentation) {
    case PanelWindow::Presentation::popup:
        return Qt::Popup | Qt::FramelessWindowHint;
    case PanelWindow::Presentation::dialog:
        return Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    case PanelWindow::Presentation::window:
        break;
    }
    return Qt::Window;
}

} // namespace

PanelWindow::PanelWindow(QWidget* content, Presentation presentation, QWidget* parent)
    : QWidget(parent, flagsFor(presentation)), m_presentation(presentation)
{
    setWindowTitle(QStringLiteral("Quorvel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    setMinimumWidth(panelWidth);
    if (presentation == Presentation::dialog)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &PanelWindow::applicationStateChanged);
}

// The window style wins over the platform check. The prefix test also matches names such as
// "wayland-egl".
PanelWindow::Presentation PanelWindow::presentationFor(bool windowed, bool trayAvailable, const QString& platformName)
{
    if (windowed || !trayAvailable)
        return Presentation::window;
    if (platformName.startsWith(QStringLiteral("wayland")))
        return Presentation::dialog;
    return Presentation::popup;
}

void PanelWindow::toggle(QRect anchor)
{
    if (isVisible()) {
        hide();
        return;
    }
    // The timer is invalid until the first hide, so the first click always passes. Later, a popup
    // hidden 80 ms ago stays closed, while one hidden 400 ms ago opens.
    const bool justClosedByThisClick = m_presentation == Presentation::popup && m_hiddenSince.isValid() &&
                                       !m_hiddenSince.hasExpired(reopenGuardMilliseconds);
    if (justClosedByThisClick)
        return;
    if (m_presentation == Presentation::window)
        bringToFront();
    else
        showAt(anchor);
}

void PanelWindow::showAt(QRect anchor)
{
    QScreen* screen = screenAt(anchor);
    adjustSize();
    const QSize size = sizeHint().expandedTo(minimumSizeHint());
    const QRect placed =
        screen ? PopupPlacement::place(size, anchor, screen->availableGeometry()) : QRect(anchor.topLeft(), size);
    setGeometry(placed);
    show();
    raise();
    activateWindow();
}

void PanelWindow::bringToFront()
{
    // Qt sets WA_Moved once a window has been positioned, so a panel that was placed or moved
    // before is not centred again.
    if (!isVisible() && !testAttribute(Qt::WA_Moved)) {
        adjustSize();
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(), size());
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    showNormal();
    raise();
    activateWindow();
}

void PanelWindow::hideEvent(QHideEvent* event)
{
    m_hiddenSince.start();
    QWidget::hideEvent(event);
}

QScreen* PanelWindow::screenAt(QRect anchor)
{
    // The anchor's centre may lie on no screen; the primary one is used then, and it can be null.
    if (QScreen* screen = QGuiApplication::screenAt(anchor.center()))
        return screen;
    return QGuiApplication::primaryScreen();
}

void PanelWindow::applicationStateChanged(Qt::ApplicationState state)
{
    if (state != Qt::ApplicationActive && isVisible())
        hide();
}

} // namespace quorvel
