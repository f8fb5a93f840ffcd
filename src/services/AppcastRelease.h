#pragma once

#include <QString>
#include <QUrl>

namespace quorvel {

// One release listed in an update feed: the version shown to the user, the build it is ordered by
// and the web page the user downloads it from.
struct AppcastRelease
{
    QString displayVersion;
    QString build;
    QUrl downloadPage;

    friend bool operator==(const AppcastRelease&, const AppcastRelease&) = default;
};

} // namespace quorvel
