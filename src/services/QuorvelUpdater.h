#pragma once

#include "services/AppcastRelease.h"
#include "services/QuorvelPendingUpdateInfo.h"
#include "services/QuorvelPendingUpdateStore.h"
#include "services/QuorvelUpdaterOptions.h"
#include "services/QuorvelVersionInfo.h"
#include "services/UpdateChoice.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

class QSettings;

namespace quorvel {

class AppcastFetcher;

// Software updates over an update feed. A found update newer than the running build is offered
// through `availableVersion` and remembered across launches until a build at least as new runs or
// the user skips it. Automatic checks, when switched on, run at most once a day; "check now" runs
// at once. Without a feed nothing can be checked.
class QuorvelUpdater : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE
                   setAutomaticallyChecksForUpdates NOTIFY automaticallyChecksForUpdatesChanged)
    Q_PROPERTY(QString availableVersion READ availableVersion NOTIFY availableVersionChanged)
    Q_PROPERTY(QString checkStatus READ checkStatus NOTIFY checkStatusChanged)

public:
    static inline const QString automaticChecksKey = QStringLiteral("Quorvel.AutomaticallyChecksForUpdates");
    static inline const QString lastCheckTimeKey = QStringLiteral("Quorvel.LastUpdateCheckTime");
    static inline const QString skippedBuildKey = QStringLiteral("Quorvel.SkippedUpdateBuild");
    static constexpr std::chrono::hours checkInterval{24};

    // `defaults` must outlive the updater. Until started, nothing is checked.
    QuorvelUpdater(bool startingUpdater, QSettings& defaults, QuorvelVersionInfo currentVersionInfo,
                   QuorvelUpdaterOptions options = {}, QObject* parent = nullptr);
    ~QuorvelUpdater() override;

    // A feed is configured, the updater runs and no check is under way.
    [[nodiscard]] bool canCheckForUpdates() const;
    [[nodiscard]] bool automaticallyChecksForUpdates() const;
    // Empty while no newer version is known.
    [[nodiscard]] const QString& availableVersion() const { return m_availableVersion; }
    // The outcome of the last check in the user's words ("正在检查更新…", a failure, "已是最新版本");
    // empty when there is nothing to say.
    [[nodiscard]] const QString& checkStatus() const { return m_checkStatus; }
    [[nodiscard]] bool isChecking() const;
    // An update is offered and its download page is known or can be fetched now.
    [[nodiscard]] bool canInstallUpdate() const;
    // When the next automatic check is due; none while automatic checks are off or impossible.
    [[nodiscard]] std::optional<QDateTime> nextAutomaticCheck() const;

    // Automatic checks need something to check: without a feed the setting stays off.
    void setAutomaticallyChecksForUpdates(bool enabled);
    // Checks the feed now, also for a build the user skipped.
    void checkForUpdates();
    // A valid update newer than the running build was found.
    void recordAvailableUpdate(const AppcastRelease& update);
    // The user's answer to the offered update. Installing opens the release's download page,
    // after a check when the page is not known since the launch.
    void userMadeChoice(UpdateChoice choice);

Q_SIGNALS:
    void canCheckForUpdatesChanged();
    void automaticallyChecksForUpdatesChanged();
    void availableVersionChanged();
    void checkStatusChanged();

private:
    enum class CheckOrigin { automatic, user };

    [[nodiscard]] bool hasFeed() const;
    [[nodiscard]] QDateTime now() const;
    [[nodiscard]] std::optional<QDateTime> lastCheckTime() const;
    void scheduleAutomaticCheck();
    void automaticCheckTimerFired();
    void startCheck(CheckOrigin origin);
    void checkFinished();
    void feedFetched(const QByteArray& document);
    void feedFailed(const QString& reason);
    void offer(const AppcastRelease& release);
    void openDownloadPage();
    void setAvailableVersion(const QString& version);
    void setCheckStatus(const QString& status);

    QSettings& m_defaults;
    QuorvelVersionInfo m_currentVersionInfo;
    QuorvelUpdaterOptions m_options;
    QuorvelPendingUpdateStore m_pendingUpdateStore;
    bool m_started;
    AppcastFetcher* m_fetcher = nullptr;
    QTimer m_automaticCheckTimer;
    std::optional<CheckOrigin> m_runningCheck;
    bool m_installsAfterCheck = false;
    // The offered release as found by a check of this run, with its download page.
    std::optional<AppcastRelease> m_foundRelease;
    QString m_availableVersion;
    QString m_checkStatus;
};

} // namespace quorvel
