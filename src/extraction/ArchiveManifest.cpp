/*
 * Turns an archive's raw entry list into a validated map keyed by normalised path, then decides
 * whether an extracted folder holds the same tree. Building checks each path, drops archiver
 * metadata, refuses conflicts, adds the parent folders that entries merely imply, and last looks
 * for a single root folder. The root search relies on those parents being stored already. Matching
 * reduces the folder tree to the same kind of map, so plain map equality settles the question
 * whatever the entry order.
 */
#include "extraction/ArchiveManifest.h"

#include "extraction/ExtractedFolderTree.h"

#include <QStringTokenizer>

#include <algorithm>

namespace quorvel {

namespace {

constexpr qsizetype maximumPathBytes = 4096;
constexpr qsizetype maximumComponents = 64;
constexpr qsizetype maximumEntries = 10000;

bool isAsciiDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar character : text) {
        if (character < u'0' || character > u'9')
            return false;
    }
    return true;
}

// Decimal value of an all-digit text; absent when it does not fit.
std::optional<quint64> decimalValue(QStringView text)
{
    // toULongLong alone would also take a sign or surrounding spaces, so the digits are checked
    // first.
    if (!isAsciiDigits(text))
        return std::nullopt;
    bool ok = false;
    const quint64 value = text.toULongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

// Bytes the text takes in UTF-8, without encoding it.
qsizetype utf8Length(QStringView text)
{
    qsizetype length = 0;
    for (qsizetype index = 0; index < text.size(); ++index) {
        const char16_t unit = text.at(index).unicode();
        if (unit < 0x80) {
            length += 1;
        } else if (unit < 0x800) {
            length += 2;
        } else if (QChar::isHighSurrogate(unit) && index + 1 < text.size() &&
                   QChar::isLowSurrogate(text.at(index + 1).unicode())) {
            // A surrogate pair is one code point of four bytes, so its second unit is skipped
            // here.
            length += 4;
            ++index;
        } else {
            // A lone surrogate also lands here and counts as three bytes, the size of the
            // replacement character an encoder would write.
            length += 3;
        }
    }
    return length;
}

using EntryMap = QHash<QString, ArchiveManifestEntry>;

// Drops metadata and sets directory sizes to 0 just as make() does; if the two differed, equal
// trees would compare as different.
EntryMap treeMap(const ExtractedFolderTree& tree)
{
    EntryMap map;
    map.reserve(tree.entries.size());
    for (const ExtractedFolderTreeEntry& entry : tree.entries) {
        if (ArchiveManifest::isExtractionMetadata(entry.path))
            continue;
        map.insert(entry.path, ArchiveManifestEntry{entry.path, entry.isDirectory, entry.isDirectory ? 0 : entry.size});
    }
    return map;
}

} // namespace

std::expected<QString, ArchiveManifestError> ArchiveManifest::normalizedPath(const QString& text)
{
    QString path = text.normalized(QString::NormalizationForm_C);
    qsizetype start = 0;
    // Leading "./" may repeat, so "././a/" becomes "a". A text of only "./" or "/" ends up empty
    // and is refused below, while "/a" keeps its slash and is refused as absolute.
    while (QStringView(path).sliced(start).startsWith(u"./"))
        start += 2;
    qsizetype end = path.size();
    while (end > start && path.at(end - 1) == u'/')
        --end;
    if (start != 0 || end != path.size())
        path = path.sliced(start, end - start);

    const auto unsafe = std::unexpected(ArchiveManifestError::unsafeOrEncrypted);
    // The length is measured after composition and trimming, in UTF-8 bytes rather than UTF-16
    // units.
    if (path.isEmpty() || path.startsWith(u'/') || utf8Length(path) > maximumPathBytes)
        return unsafe;
    qsizetype components = 0;
    for (const QStringView component : QStringTokenizer(path, u'/')) {
        if (++components > maximumComponents)
            return unsafe;
        // An empty component comes from a doubled slash, as in "a//b".
        if (component.isEmpty() || component == u"." || component == u"..")
            return unsafe;
        for (const QChar character : component) {
            if (character == u':' || character == u'\\' || character == QChar(u'\0'))
                return unsafe;
        }
    }
    return path;
}

bool ArchiveManifest::isExtractionMetadata(const QString& path)
{
    const qsizetype lastSlash = path.lastIndexOf(u'/');
    // Without a slash lastIndexOf gives -1, so the slice starts at 0 and covers the whole path.
    // This name counts only as the last component, whereas the ones below count at any depth.
    if (QStringView(path).sliced(lastSlash + 1) == u".DS_Store")
        return true;
    for (const QStringView component : QStringTokenizer(path, u'/')) {
        if (component == u"__MACOSX" || component.startsWith(u"._"))
            return true;
    }
    return false;
}

QStringList ArchiveManifest::archiveStemAliases(const QString& archiveName)
{
    QString stem = archiveName;
    const qsizetype dot = archiveName.lastIndexOf(u'.');
    // A dot at position 0 is part of the name, so ".zip" stays whole. Only the last extension
    // goes: "a.tar.gz" gives "a.tar".
    if (dot > 0)
        stem = archiveName.left(dot);

    if (stem.endsWith(u')')) {
        const qsizetype open = stem.lastIndexOf(u" (");
        if (open >= 0) {
            // For "Photos (2)" open is 6, so the digits run from 8 up to 9 and the second alias is
            // "Photos". An "(0)" or a number too large for 64 bits adds no alias.
            const qsizetype digitsStart = open + 2;
            const qsizetype digitsEnd = stem.size() - 1;
            if (digitsEnd > digitsStart) {
                const std::optional<quint64> number =
                    decimalValue(QStringView(stem).sliced(digitsStart, digitsEnd - digitsStart));
                if (number && *number >= 1)
                    return {stem, stem.left(open)};
            }
        }
    }
    return {stem};
}

bool ArchiveManifest::matchesOutputName(const QString& name, const QString& base)
{
    // Both sides are composed first, since the same accented name may be stored composed on one
    // side and decomposed on the other.
    const QString composedName = name.normalized(QString::NormalizationForm_C);
    const QString composedBase = base.normalized(QString::NormalizationForm_C);
    if (composedName == composedBase)
        return true;
    if (!composedName.startsWith(composedBase + u' '))
        return false;
    // For base "Photos", the name "Photos (2)" leaves "(2)" and then "2", while "Photos 1000"
    // fails the range check. An unpaired bracket stays in the text and fails the digit check.
    QStringView rest = QStringView(composedName).sliced(composedBase.size() + 1);
    if (rest.size() >= 2 && rest.startsWith(u'(') && rest.endsWith(u')'))
        rest = rest.sliced(1, rest.size() - 2);
    const std::optional<quint64> number = decimalValue(rest);
    return number && *number >= 1 && *number <= 999;
}

std::expected<ArchiveManifest, ArchiveManifestError> ArchiveManifest::make(const QList<ArchiveManifestEntry>& entries)
{
    ArchiveManifest manifest;
    EntryMap& stored = manifest.m_entries;
    stored.reserve(entries.size());
    QHash<QString, QString> pathsByFoldedPath;
    pathsByFoldedPath.reserve(entries.size());

    for (const ArchiveManifestEntry& raw : entries) {
        std::expected<QString, ArchiveManifestError> path = normalizedPath(raw.path);
        if (!path)
            return std::unexpected(path.error());
        // Metadata is dropped only after its path has passed normalizedPath, so a bad path refuses
        // the archive even under a metadata name.
        if (isExtractionMetadata(*path))
            continue;
        const ArchiveManifestEntry entry{*path, raw.isDirectory, raw.isDirectory ? 0 : raw.size};
        // An exact repeat is harmless and skipped; the same path with another kind or size is a
        // contradiction. Directory sizes were zeroed above so that they cannot cause one.
        if (const auto existing = stored.constFind(*path); existing != stored.cend()) {
            if (*existing != entry)
                return std::unexpected(ArchiveManifestError::unsafeOrEncrypted);
            continue;
        }
        // Two names differing only in letter case cannot both be extracted onto a case-insensitive volume.
        const QString folded = path->toLower();
        if (const auto other = pathsByFoldedPath.constFind(folded);
            other != pathsByFoldedPath.cend() && *other != *path)
            return std::unexpected(ArchiveManifestError::unsafeOrEncrypted);
        stored.insert(*path, entry);
        pathsByFoldedPath.insert(folded, *path);
    }

    const bool hasRegularFile = std::any_of(stored.cbegin(), stored.cend(),
                                            [](const ArchiveManifestEntry& entry) { return !entry.isDirectory; });
    // Metadata is already gone here, so an archive of nothing but folders and metadata counts as
    // unreadable.
    if (!hasRegularFile)
        return std::unexpected(ArchiveManifestError::unreadable);

    // The keys are copied because the loop inserts into the map, which may rehash and invalidate
    // iterators over it.
    const QStringList explicitPaths = stored.keys();
    for (const QString& path : explicitPaths) {
        // Climbs from the nearest parent upwards: "a/b/c.txt" adds "a/b", then "a".
        for (qsizetype slash = path.lastIndexOf(u'/'); slash > 0; slash = path.lastIndexOf(u'/', slash - 1)) {
            const QString ancestor = path.left(slash);
            const auto existing = stored.constFind(ancestor);
            if (existing != stored.cend()) {
                // A regular file cannot also be the parent of another entry.
                if (!existing->isDirectory)
                    return std::unexpected(ArchiveManifestError::unsafeOrEncrypted);
                // Its own ancestors are handled with it (listed) or were stored with it (implied).
                break;
            }
            stored.insert(ancestor, ArchiveManifestEntry{ancestor, true, 0});
        }
    }
    // Implied parents count too, so a list below the limit can still exceed it through deep paths.
    if (stored.size() > maximumEntries)
        return std::unexpected(ArchiveManifestError::limitExceeded);

    // A single top-level name, stored as a directory, is the root folder.
    std::optional<QStringView> topLevelName;
    bool singleTopLevelName = true;
    for (auto it = stored.cbegin(); it != stored.cend() && singleTopLevelName; ++it) {
        // Without a slash indexOf gives -1, for which left() returns the whole key, so a top-level
        // entry stands for itself.
        const QStringView first = QStringView(it.key()).left(it.key().indexOf(u'/'));
        if (!topLevelName)
            topLevelName = first;
        else if (*topLevelName != first)
            singleTopLevelName = false;
    }
    if (singleTopLevelName && topLevelName) {
        const auto root = stored.constFind(topLevelName->toString());
        // A lone top-level file also passes the single-name test, but it is no folder and leaves
        // the root unset.
        if (root != stored.cend() && root->isDirectory)
            manifest.m_rootDirectory = root.key();
    }
    return manifest;
}

bool ArchiveManifest::matches(const ExtractedFolderTree& tree, const QString& folderName,
                              const QString& archiveName) const
{
    // Two layouts are accepted: the folder holds every entry as listed, or it stands for the
    // archive's root folder and holds what lies beneath. The first requires a name derived from
    // the archive, the second also takes the root's own name.
    const EntryMap folder = treeMap(tree);
    const QStringList aliases = archiveStemAliases(archiveName);
    const bool namedAfterArchive = std::any_of(
        aliases.cbegin(), aliases.cend(), [&](const QString& alias) { return matchesOutputName(folderName, alias); });

    // An archive without a single root folder, extracted into a folder named after the archive.
    if (namedAfterArchive && m_entries == folder)
        return true;

    // An archive with one root folder, extracted as that folder (or renamed after the archive).
    if (!m_rootDirectory || !(namedAfterArchive || matchesOutputName(folderName, *m_rootDirectory)))
        return false;
    // With root "album", "album/a.jpg" is compared as "a.jpg". The slash in the prefix leaves out
    // the entry of the root itself.
    const QString prefix = *m_rootDirectory + u'/';
    EntryMap inside;
    inside.reserve(m_entries.size());
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (!it.key().startsWith(prefix))
            continue;
        const QString relative = it.key().sliced(prefix.size());
        inside.insert(relative, ArchiveManifestEntry{relative, it->isDirectory, it->size});
    }
    return inside == folder;
}

} // namespace quorvel
