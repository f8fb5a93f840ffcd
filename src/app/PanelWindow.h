#pragma once

#include <QElapsedTimer>
#include <QRect>
#include <QWidget>

class QScreen;

namespace quorvel {

// The window that carries the panel's content: a popup at the tray icon, a frameless dialog where
// the compositor places windows itself (Wayland), or an ordinary window without a tray.
class PanelWindow : public QWidget
{
    Q_OBJECT

public:
    enum class Presentation {
        popup,  // frameless, closes on a click elsewhere
        dialog, // frameless, closes when the application stops being active
        window, // ordinary, titled
    };

    // The panel's width on every desktop; its content sets the height.
    static constexpr int panelWidth = 380;

    // Takes `content` as its only child.
    PanelWindow(QWidget* content, Presentation presentation, QWidget* parent = nullptr);

    // An ordinary window when asked for or when there is no tray to anchor a popup at; on Wayland,
    // where a popup cannot be placed freely, a dialog.
    [[nodiscard]] static Presentation presentationFor(bool windowed, bool trayAvailable, const QString& platformName);

    [[nodiscard]] Presentation presentation() const { return m_presentation; }
    // Shows the panel at `anchor` (global coordinates) or hides it when shown.
    void toggle(QRect anchor);
    // Sized to its content, placed at `anchor` inside the available area of the anchor's screen.
    void showAt(QRect anchor);
    // Shows and raises it where it is (an ordinary window opens centred the first time).
    void bringToFront();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    [[nodiscard]] static QScreen* screenAt(QRect anchor);
    void applicationStateChanged(Qt::ApplicationState state);

    Presentation m_presentation;
    // When a click elsewhere closed the popup; that click may be the tray's own.
    QElapsedTimer m_hiddenSince;
};

} // namespace quorvel
