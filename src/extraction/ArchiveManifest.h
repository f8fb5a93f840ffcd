#pragma once

#include "extraction/ArchiveManifestEntry.h"
#include "extraction/ArchiveManifestError.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

namespace quorvel {

struct ExtractedFolderTree;

// The validated content of one archive: every entry (implied parents included) by normalised path.
// Paths that could escape a folder, collide or contradict each other are refused when building.
class ArchiveManifest
{
public:
    [[nodiscard]] static std::expected<ArchiveManifest, ArchiveManifestError>
    make(const QList<ArchiveManifestEntry>& entries);

    // NFC, without leading "./" and trailing "/"; refuses absolute, empty, dotted, drive-like,
    // backslashed, over-long or over-deep paths with `unsafeOrEncrypted`.
    [[nodiscard]] static std::expected<QString, ArchiveManifestError> normalizedPath(const QString& text);
    // Files that archivers and extractors add on their own (__MACOSX, .DS_Store, AppleDouble "._").
    [[nodiscard]] static bool isExtractionMetadata(const QString& path);
    // The archive name without its extension, and without a " (n)" copy suffix as a second form.
    [[nodiscard]] static QStringList archiveStemAliases(const QString& archiveName);
    // The base itself, or the base followed by " n" or " (n)" with n from 1 to 999.
    [[nodiscard]] static bool matchesOutputName(const QString& name, const QString& base);

    // Whether extracting the archive named `archiveName` yields exactly this folder tree under
    // this folder name (same paths, kinds and file sizes; contents are not compared).
    [[nodiscard]] bool matches(const ExtractedFolderTree& tree, const QString& folderName,
                               const QString& archiveName) const;

    [[nodiscard]] const QHash<QString, ArchiveManifestEntry>& entries() const { return m_entries; }
    [[nodiscard]] const std::optional<QString>& rootDirectory() const { return m_rootDirectory; }

    friend bool operator==(const ArchiveManifest&, const ArchiveManifest&) = default;

private:
    ArchiveManifest() = default;

    QHash<QString, ArchiveManifestEntry> m_entries;
    std::optional<QString> m_rootDirectory;
};

} // namespace quorvel
