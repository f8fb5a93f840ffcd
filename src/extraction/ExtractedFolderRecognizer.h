#pragma once

#include "core/FileCandidateScanner.h"
#include "core/ManagedDayFolder.h"
#include "core/TopLevelFileSnapshot.h"
#include "extraction/ArchiveManifest.h"
#include "extraction/ArchiveManifestError.h"
#include "extraction/ExtractedFolderTreeScanner.h"
#include "extraction/ExtractionFileStamp.h"
#include "extraction/ExtractionRecognition.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <expected>
#include <functional>
#include <optional>

namespace quorvel {

// Pairs top-level folders with archives by name and date, reads the archives' tables of contents
// (cached while an archive is unchanged) and proves which folders are exactly one archive's content.
// An actor: the controller runs every call on one worker, so calls never overlap.
class ExtractedFolderRecognizer
{
public:
    using ManifestReader = std::function<std::expected<ArchiveManifest, ArchiveManifestError>(const QString& path)>;

    static constexpr int maximumManagedFolders = 512;
    static constexpr int maximumGatheredArchives = 1023;
    static constexpr int maximumProcessedArchives = 512;
    static constexpr int maximumCachedEntries = 100000;
    static constexpr int maximumComparedEntries = 2048;
    static constexpr int maximumTreeEntries = 10000;

    explicit ExtractedFolderRecognizer(
        FileCandidateScanner scanner = FileCandidateScanner(),
        ExtractedFolderTreeScanner treeScanner = ExtractedFolderTreeScanner(maximumTreeEntries),
        ManifestReader manifestReader = {});

    // Never fails: a folder or archive that cannot be examined only drops out of this pass.
    [[nodiscard]] ExtractionRecognition scan(const QList<TopLevelFileSnapshot>& folders, const QStringList& archiveURLs,
                                             const QList<ManagedDayFolder>& managedFolders, const QString& root);

    // Strictly inside the root, reached only through real directories, and an item of its own.
    [[nodiscard]] static bool isSafeArchiveURL(const QString& url, const QString& root);

    // Archive identities whose tables of contents are remembered.
    [[nodiscard]] QStringList cachedArchiveIdentities() const { return m_cache.keys(); }

private:
    struct CachedManifest
    {
        ExtractionFileStamp stamp;
        std::optional<ArchiveManifest> manifest; // none: unreadable for a reason other than busy
    };

    [[nodiscard]] QStringList archivesInManagedFolders(const QList<ManagedDayFolder>& managedFolders,
                                                       const QString& root, qsizetype alreadyGathered) const;

    FileCandidateScanner m_scanner;
    ExtractedFolderTreeScanner m_treeScanner;
    ManifestReader m_manifestReader;
    QHash<QString, CachedManifest> m_cache;
};

} // namespace quorvel
