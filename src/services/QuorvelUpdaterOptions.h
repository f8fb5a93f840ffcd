#pragma once

#include <QDateTime>
#include <QUrl>

#include <chrono>
#include <functional>

namespace quorvel {

// How the updater reaches the world; tests replace the opener and the clock.
struct QuorvelUpdaterOptions
{
    // The feed to check; empty means updates cannot be checked.
    QUrl feedUrl;
    // Opens a release's download page; false when nothing could open it. Default: the desktop's browser.
    std::function<bool(const QUrl&)> openDownloadPage;
    // The wall clock the daily schedule follows. Default: the system clock.
    std::function<QDateTime()> now;
    // The least time before an automatic check, so a launch is not slowed by one.
    std::chrono::milliseconds minimumCheckDelay{std::chrono::seconds(10)};
    std::chrono::milliseconds fetchTimeout{std::chrono::seconds(30)};
};

} // namespace quorvel
