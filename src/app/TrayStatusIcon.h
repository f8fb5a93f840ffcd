#pragma once

#include <QIcon>
#include <QObject>
#include <QRect>
#include <QString>

class QMenu;
class QSystemTrayIcon;

namespace quorvel {

class ControllerState;
class QuorvelUpdater;

// The tray icon: the status image (dimmed while paused) and, as its tooltip, the label that says
// whether organisation is paused or an update is waiting; both follow every change.
class TrayStatusIcon : public QObject
{
    Q_OBJECT

public:
    // `state` and `updater` must outlive the icon.
    TrayStatusIcon(const ControllerState& state, const QuorvelUpdater& updater, QObject* parent = nullptr);
    ~TrayStatusIcon() override;

    // What the icon says about the running state; an available update comes first.
    [[nodiscard]] static QString accessibilityLabel(bool isPaused, const QString& availableVersion);
    [[nodiscard]] static QIcon statusImage(bool isPaused);

    void show();
    // The menu of a secondary click; owned by the caller.
    void setContextMenu(QMenu* menu);
    [[nodiscard]] QString toolTip() const;
    [[nodiscard]] QIcon icon() const;
    [[nodiscard]] bool isImageDimmed() const { return m_imageDimmed; }
    // Where the desktop shows the icon; empty where it does not tell.
    [[nodiscard]] QRect geometry() const;

Q_SIGNALS:
    // A primary click (or the desktop's equivalent).
    void clicked();

private:
    void update();

    const ControllerState& m_state;
    const QuorvelUpdater& m_updater;
    QSystemTrayIcon* m_trayIcon;
    bool m_imageDimmed = false;
};

} // namespace quorvel
