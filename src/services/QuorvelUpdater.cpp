/*
 * Checks an update feed on request or on a daily schedule and offers a release whose build is
 * newer than the running one. A check goes from startCheck through the fetcher to feedFetched or
 * feedFailed, and both end in checkFinished, which frees the updater and rearms the timer. While a
 * check is under way, m_runningCheck holds its origin and so blocks a second one. The settings
 * keep the switch, the last check time, the skipped build and the pending update across launches,
 * whereas m_foundRelease with its download page lasts only for the run.
 */
#include "services/QuorvelUpdater.h"

#include "services/AppcastFetcher.h"
#include "services/AppcastReader.h"
#include "services/QuorvelVersionComparator.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QSettings>

#include <algorithm>

namespace quorvel {

namespace {

using namespace std::chrono_literals;

// Long waits are cut into pieces so a suspended machine or a changed clock is noticed.
constexpr std::chrono::milliseconds longestTimerWait = 1h;

QString checkingText()
{
    return QCoreApplication::translate("quorvel::QuorvelUpdater", "正在检查更新…");
}

QString upToDateText()
{
    return QCoreApplication::translate("quorvel::QuorvelUpdater", "Quorvel 已是最新版本。");
}

QString failureText(const QString& reason)
{
    return QCoreApplication::translate("quorvel::QuorvelUpdater", "检查更新失败：%1。").arg(reason);
}

// Fills in only the callbacks left empty, so the class can call both without testing them; calling
// an empty std::function would throw.
QuorvelUpdaterOptions withDefaults(QuorvelUpdaterOptions options)
{
    if (!options.openDownloadPage)
        options.openDownloadPage = [](const QUrl& page) { return QDesktopServices::openUrl(page); };
    if (!options.now)
        options.now = [] { return QDateTime::currentDateTimeUtc(); };
    return options;
}

} // namespace

QuorvelUpdater::QuorvelUpdater(bool startingUpdater, QSettings& defaults, QuorvelVersionInfo currentVersionInfo,
                               QuorvelUpdaterOptions options, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_currentVersionInfo(std::move(currentVersionInfo)),
      m_options(withDefaults(std::move(options))), m_pendingUpdateStore(defaults), m_started(startingUpdater),
      m_fetcher(new AppcastFetcher(m_options.fetchTimeout, AppcastFetcher::defaultMaximumSize, this))
{
    // Restores only the version text. m_foundRelease stays empty, so installing from here first
    // needs a check to learn the download page.
    if (const auto pending = m_pendingUpdateStore.pendingUpdate(m_currentVersionInfo.build))
        m_availableVersion = pending->displayVersion;
    // The status is set without a signal, because nothing can be connected to this object yet.
    if (!m_options.feedUrl.isEmpty() && !hasFeed())
        m_checkStatus =
            tr("更新地址无效，只支持 https:// 地址（http:// 仅限本机）：") + m_options.feedUrl.toDisplayString();

    connect(m_fetcher, &AppcastFetcher::fetched, this, &QuorvelUpdater::feedFetched);
    connect(m_fetcher, &AppcastFetcher::failed, this, &QuorvelUpdater::feedFailed);
    m_automaticCheckTimer.setSingleShot(true);
    m_automaticCheckTimer.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_automaticCheckTimer, &QTimer::timeout, this, &QuorvelUpdater::automaticCheckTimerFired);
    scheduleAutomaticCheck();
}

QuorvelUpdater::~QuorvelUpdater() = default;

bool QuorvelUpdater::hasFeed() const
{
    return AppcastFetcher::isFetchableAddress(m_options.feedUrl);
}

bool QuorvelUpdater::canCheckForUpdates() const
{
    return m_started && hasFeed() && !m_runningCheck;
}

bool QuorvelUpdater::automaticallyChecksForUpdates() const
{
    // A bool set in this session and the text read back from a settings file both convert to
    // "true"; a missing value converts to empty text, so checks are off by default.
    return hasFeed() && m_defaults.value(automaticChecksKey).toString() == u"true";
}

bool QuorvelUpdater::isChecking() const
{
    return m_runningCheck.has_value();
}

bool QuorvelUpdater::canInstallUpdate() const
{
    // A release found in this run can be opened at once, while a version restored from the store
    // needs a check that is possible now.
    return !m_availableVersion.isEmpty() && !m_runningCheck && (m_foundRelease || canCheckForUpdates());
}

QDateTime QuorvelUpdater::now() const
{
    return m_options.now().toUTC();
}

std::optional<QDateTime> QuorvelUpdater::lastCheckTime() const
{
    const QDateTime stored = QDateTime::fromString(m_defaults.value(lastCheckTimeKey).toString(), Qt::ISODateWithMs);
    // A time after now means the clock was set back; waiting for it could take years.
    if (!stored.isValid() || stored > now())
        return std::nullopt;
    return stored;
}

std::optional<QDateTime> QuorvelUpdater::nextAutomaticCheck() const
{
    if (!m_started || !automaticallyChecksForUpdates())
        return std::nullopt;
    const std::optional<QDateTime> last = lastCheckTime();
    return last ? last->addSecs(std::chrono::seconds(checkInterval).count()) : now();
}

void QuorvelUpdater::setAutomaticallyChecksForUpdates(bool enabled)
{
    if (hasFeed()) {
        m_defaults.setValue(automaticChecksKey, enabled);
        m_defaults.sync();
    }
    // Re-announced also when refused, so a switch that was flipped shows the value again.
    Q_EMIT automaticallyChecksForUpdatesChanged();
    scheduleAutomaticCheck();
}

void QuorvelUpdater::scheduleAutomaticCheck()
{
    m_automaticCheckTimer.stop();
    const std::optional<QDateTime> due = nextAutomaticCheck();
    if (!due || m_runningCheck)
        return;
    // An overdue check gives a negative wait, which is raised to minimumCheckDelay; one due in 4
    // hours waits 1 hour and is then looked at again. The inner max keeps the upper bound from
    // falling below the lower one, as std::clamp requires.
    const std::chrono::milliseconds untilDue(now().msecsTo(*due));
    m_automaticCheckTimer.start(
        std::clamp(untilDue, m_options.minimumCheckDelay, std::max(longestTimerWait, m_options.minimumCheckDelay)));
}

void QuorvelUpdater::automaticCheckTimerFired()
{
    // Worked out afresh, since a wait cut to an hour can end before the check is due, and the
    // clock may have moved.
    const std::optional<QDateTime> due = nextAutomaticCheck();
    if (due && now() >= *due)
        startCheck(CheckOrigin::automatic);
    else
        scheduleAutomaticCheck();
}

void QuorvelUpdater::checkForUpdates()
{
    startCheck(CheckOrigin::user);
}

void QuorvelUpdater::startCheck(CheckOrigin origin)
{
    if (!canCheckForUpdates())
        return;
    // Set before the signals below, so listeners that read canCheckForUpdates already see false.
    m_runningCheck = origin;
    m_automaticCheckTimer.stop();
    // Counted when it starts: a feed that fails is not asked again before the day is over.
    m_defaults.setValue(lastCheckTimeKey, now().toString(Qt::ISODateWithMs));
    m_defaults.sync();
    setCheckStatus(checkingText());
    Q_EMIT canCheckForUpdatesChanged();
    m_fetcher->fetch(m_options.feedUrl);
}

void QuorvelUpdater::checkFinished()
{
    // The origin and the install wish belong to one check. They are cleared before scheduling,
    // which does not arm the timer while m_runningCheck is set.
    m_runningCheck.reset();
    m_installsAfterCheck = false;
    Q_EMIT canCheckForUpdatesChanged();
    scheduleAutomaticCheck();
}

void QuorvelUpdater::feedFetched(const QByteArray& document)
{
    const CheckOrigin origin = m_runningCheck.value_or(CheckOrigin::user);
    const bool installs = m_installsAfterCheck;
    const auto newest = AppcastReader::newestRelease(document);
    // The result has two layers: an error is reported as a failure, while an empty optional counts
    // as up to date.
    if (!newest) {
        setCheckStatus(failureText(newest.error()));
    } else if (!*newest || !QuorvelVersionComparator::isNewer((*newest)->build, m_currentVersionInfo.build)) {
        setCheckStatus(upToDateText());
    } else {
        const AppcastRelease& release = **newest;
        const QString skipped = m_defaults.value(skippedBuildKey).toString();
        // Compared as versions and not as text, so a skipped "1.0" also covers "1". For such a
        // build an automatic check offers nothing, while a user's check offers it again.
        const bool wasSkipped = !skipped.isEmpty() && QuorvelVersionComparator::compare(release.build, skipped) == 0;
        // Cleared before the page is opened, so a message from openDownloadPage is not wiped.
        setCheckStatus({});
        if (origin == CheckOrigin::user || !wasSkipped)
            recordAvailableUpdate(release);
        // Must follow recordAvailableUpdate, because openDownloadPage takes the page from
        // m_foundRelease.
        if (installs)
            openDownloadPage();
    }
    checkFinished();
}

void QuorvelUpdater::feedFailed(const QString& reason)
{
    setCheckStatus(failureText(reason));
    checkFinished();
}

void QuorvelUpdater::recordAvailableUpdate(const AppcastRelease& update)
{
    m_pendingUpdateStore.record(update.displayVersion, update.build);
    m_foundRelease = update;
    setAvailableVersion(update.displayVersion);
}

void QuorvelUpdater::userMadeChoice(UpdateChoice choice)
{
    switch (choice) {
    case UpdateChoice::skip: {
        // The build is read before the record is removed below. The release found in this run wins
        // over the stored record, which is all there is after a restart.
        const auto pending = m_pendingUpdateStore.pendingUpdate(m_currentVersionInfo.build);
        const QString build = m_foundRelease ? m_foundRelease->build : pending ? pending->build : QString();
        if (!build.isEmpty()) {
            m_defaults.setValue(skippedBuildKey, build);
            m_defaults.sync();
        }
        m_pendingUpdateStore.remove();
        m_foundRelease.reset();
        setAvailableVersion({});
        return;
    }
    case UpdateChoice::install:
        if (m_availableVersion.isEmpty())
            return;
        if (m_foundRelease) {
            openDownloadPage();
            return;
        }
        // Only the versions outlive a restart; the page comes from the feed again.
        if (canCheckForUpdates()) {
            startCheck(CheckOrigin::user);
            m_installsAfterCheck = true;
        }
        return;
    case UpdateChoice::dismiss:
        return;
    }
}

void QuorvelUpdater::openDownloadPage()
{
    if (!m_foundRelease)
        return;
    if (!m_options.openDownloadPage(m_foundRelease->downloadPage))
        setCheckStatus(tr("无法打开下载页面：") + m_foundRelease->downloadPage.toDisplayString());
}

void QuorvelUpdater::setAvailableVersion(const QString& version)
{
    if (version == m_availableVersion)
        return;
    m_availableVersion = version;
    Q_EMIT availableVersionChanged();
}

void QuorvelUpdater::setCheckStatus(const QString& status)
{
    if (status == m_checkStatus)
        return;
    m_checkStatus = status;
    Q_EMIT checkStatusChanged();
}

} // namespace quorvel
