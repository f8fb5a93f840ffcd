#pragma once

#include <QString>

namespace quorvel {

// The outcome of resolving the saved Downloads authorisation.
struct SecurityScopedBookmarkResolution
{
    QString url;                       // the authorised folder, absolute path
    bool wasStale = false;             // the saved bookmark no longer described the folder exactly
    bool rebuiltStaleBookmark = false; // a fresh bookmark of `url` replaced the stale one
};

} // namespace quorvel
