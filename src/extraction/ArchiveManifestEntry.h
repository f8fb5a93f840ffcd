#pragma once

#include <QString>

namespace quorvel {

// One entry of an archive's table of contents, or of a folder tree seen the same way.
struct ArchiveManifestEntry
{
    QString path;
    bool isDirectory = false;
    quint64 size = 0; // declared uncompressed size; 0 for directories once in a manifest

    friend bool operator==(const ArchiveManifestEntry&, const ArchiveManifestEntry&) = default;
};

} // namespace quorvel
