#pragma once

#include <QObject>
#include <QString>

namespace quorvel {

// What the views read about software updates. Without an update feed nothing can be checked, so
// checking is off and no version is available.
class QuorvelUpdater : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE
                   setAutomaticallyChecksForUpdates NOTIFY automaticallyChecksForUpdatesChanged)
    Q_PROPERTY(QString availableVersion READ availableVersion NOTIFY availableVersionChanged)

public:
    using QObject::QObject;

    [[nodiscard]] bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    [[nodiscard]] bool automaticallyChecksForUpdates() const { return m_automaticallyChecksForUpdates; }
    // Empty while no newer version is known.
    [[nodiscard]] const QString& availableVersion() const { return m_availableVersion; }

    // Automatic checks need something to check: without a feed the setting stays off.
    void setAutomaticallyChecksForUpdates(bool enabled);
    // A newer version was found; its display version is published until it is installed or skipped.
    void recordAvailableUpdate(const QString& displayVersion);

Q_SIGNALS:
    void canCheckForUpdatesChanged();
    void automaticallyChecksForUpdatesChanged();
    void availableVersionChanged();

private:
    bool m_canCheckForUpdates = false;
    bool m_automaticallyChecksForUpdates = false;
    QString m_availableVersion;
};

} // namespace quorvel
