#pragma once

#include "services/AppcastRelease.h"

#include <QByteArray>
#include <QString>

#include <expected>
#include <optional>

namespace quorvel {

// Reads an update feed: an RSS 2.0 document whose <item>s carry the build in <sparkle:version> and
// the shown version in <sparkle:shortVersionString>, either as elements or as attributes of the
// item's <enclosure>. The download page is the item's <link>, else the enclosure's url; only
// http(s) pages count. An item without a build or a page is skipped.
class AppcastReader
{
public:
    static constexpr char16_t versionNamespace[] = u"http://www.andymatuschak.org/xml-namespaces/sparkle";

    // The item with the newest build, or none when the feed lists no item. The error says in the
    // user's words why the document is not a usable feed.
    [[nodiscard]] static std::expected<std::optional<AppcastRelease>, QString>
    newestRelease(const QByteArray& document);
};

} // namespace quorvel
