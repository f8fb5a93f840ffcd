/*
 * Finds the top-level folders whose content matches exactly one archive. scan narrows the folders
 * to candidates, gathers archives from the caller's list and from managed day folders, and reads
 * or recalls their manifests under a stamp taken beforehand. A second loop then walks a folder's
 * tree only if a related archive is not newer than the folder, and records evidence on a single
 * match. The manifest cache carries over between calls, is keyed by archive identity and is used
 * without locking.
 */
#include "extraction/ExtractedFolderRecognizer.h"

#include "core/FileSystemIdentity.h"
#include "core/QuorvelDirectoryOwnershipMarker.h"
#include "extraction/ArchiveManifestReader.h"
#include "platform/PosixPath.h"

#include <QSet>

#include <algorithm>

namespace quorvel {

namespace {

// A folder's date is when it arrived; an archive's date is when it was created.
std::optional<QDateTime> folderDate(const TopLevelFileSnapshot& folder)
{
    return folder.addedToDirectoryDate ? folder.addedToDirectoryDate : folder.creationDate;
}

std::optional<QDateTime> archiveDate(const TopLevelFileSnapshot& archive)
{
    return archive.creationDate ? archive.creationDate : archive.addedToDirectoryDate;
}

// One archive name can yield several stems, and a match with one of them is enough.
bool isRelatedByName(const QString& folderName, const QString& archiveName)
{
    const QStringList aliases = ArchiveManifest::archiveStemAliases(archiveName);
    return std::any_of(aliases.cbegin(), aliases.cend(),
                       [&](const QString& alias) { return ArchiveManifest::matchesOutputName(folderName, alias); });
}

// Lets a folder named after the archive's own root directory match although the archive is called
// something else. A manifest without a root directory never matches here.
bool matchesRootDirectory(const QString& folderName, const ArchiveManifest& manifest)
{
    return manifest.rootDirectory() && ArchiveManifest::matchesOutputName(folderName, *manifest.rootDirectory());
}

// Accepts "a/b" but not "/a", "a/", "a//b" (an empty component) or "a/../b", so a joined path
// cannot climb out of the root by its text alone.
bool isUsableRelativePath(const QString& relativePath)
{
    if (relativePath.isEmpty() || relativePath.startsWith(u'/') || relativePath.endsWith(u'/') ||
        relativePath.contains(QChar(u'\0')))
        return false;
    const QStringList components = relativePath.split(u'/');
    return std::none_of(components.cbegin(), components.cend(), [](const QString& component) {
        return component.isEmpty() || component == u"." || component == u"..";
    });
}

QString parentPath(const QString& standardizedPath)
{
    const qsizetype slash = standardizedPath.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : standardizedPath.left(slash);
}

// Holds its own copy of the manifest, because the cache may be cleared while scan is still
// gathering candidates.
struct MatchCandidate
{
    TopLevelFileSnapshot archive;
    ExtractionFileStamp stamp;
    ArchiveManifest manifest;
};

} // namespace

// An empty reader function is replaced by the real archive reader, so m_manifestReader can be
// called without a check.
ExtractedFolderRecognizer::ExtractedFolderRecognizer(FileCandidateScanner scanner,
                                                     ExtractedFolderTreeScanner treeScanner,
                                                     ManifestReader manifestReader)
    : m_scanner(std::move(scanner)), m_treeScanner(std::move(treeScanner)),
      m_manifestReader(manifestReader ? std::move(manifestReader) : ManifestReader(&ArchiveManifestReader::read))
{
}

bool ExtractedFolderRecognizer::isSafeArchiveURL(const QString& url, const QString& root)
{
    const auto below = PosixPath::componentsBelow(url, root);
    if (!below || below->isEmpty())
        return false;
    // Every folder between the root and the archive must be a real directory.
    QString folder = PosixPath::standardized(root);
    // Stops before the last component, which is the item itself. For root "/r" and "/r/a/b.zip"
    // the loop checks "/r/a", and the return statement checks the archive.
    for (qsizetype index = 0; index + 1 < below->size(); ++index) {
        folder = PosixPath::appending(folder, below->at(index));
        if (!FileSystemIdentity::identifier(folder, true, false))
            return false;
    }
    return FileSystemIdentity::identifier(PosixPath::standardized(url), false, false).has_value();
}

QStringList ExtractedFolderRecognizer::archivesInManagedFolders(const QList<ManagedDayFolder>& managedFolders,
                                                                const QString& root, qsizetype alreadyGathered) const
{
    QStringList archives;
    const qsizetype examined = std::min<qsizetype>(managedFolders.size(), maximumManagedFolders);
    for (qsizetype index = 0; index < examined; ++index) {
        // Tested between folders, so one listing can carry the total past the limit; the cap on
        // processed archives in scan still bounds how many are read.
        if (alreadyGathered + archives.size() > maximumGatheredArchives)
            break;
        const ManagedDayFolder& record = managedFolders.at(index);
        if (!isUsableRelativePath(record.relativePath) || record.pendingRelativePath)
            continue;
        const QString folder = PosixPath::appending(PosixPath::standardized(root), record.relativePath);
        // The archive check is reused for the folder, mainly for its walk over the directories
        // between the root and the item.
        if (!isSafeArchiveURL(folder, root))
            continue;
        // The identity here and the marker's date below must both agree with the record, so a
        // different folder now standing at the recorded path is left out.
        if (FileSystemIdentity::identifier(folder, true, false) != record.directoryIdentity)
            continue;
        if (QuorvelDirectoryOwnershipMarker::dateIdentifier(folder) != record.dateIdentifier)
            continue;
        const auto listing = m_scanner.snapshotsDirectlyInside(folder);
        if (!listing)
            continue;
        for (const TopLevelFileSnapshot& item : *listing) {
            if (m_scanner.policy().isFileCandidate(item) && ArchiveManifestReader::hasSupportedExtension(item.fileName))
                archives.append(item.url);
        }
    }
    return archives;
}

ExtractionRecognition ExtractedFolderRecognizer::scan(const QList<TopLevelFileSnapshot>& folders,
                                                      const QStringList& archiveURLs,
                                                      const QList<ManagedDayFolder>& managedFolders,
                                                      const QString& root)
{
    QList<TopLevelFileSnapshot> candidates;
    for (const TopLevelFileSnapshot& folder : folders) {
        if (m_scanner.isExtractedFolderCandidate(folder))
            candidates.append(folder);
    }
    // Returns before the cache is touched, so a pass without candidates forgets no manifests.
    if (candidates.isEmpty())
        return ExtractionRecognition::empty();

    ExtractionRecognition recognition;
    QStringList archives = archiveURLs;
    archives += archivesInManagedFolders(managedFolders, root, archives.size());

    QSet<QString> processed;
    QList<MatchCandidate> matchCandidates;
    for (const QString& url : std::as_const(archives)) {
        // Counts distinct archives, including those that later fail to give a stamp or a manifest,
        // which bounds the work of one pass.
        if (processed.size() >= maximumProcessedArchives)
            break;
        if (!isSafeArchiveURL(url, root))
            continue;
        const std::optional<TopLevelFileSnapshot> archive = m_scanner.snapshot(url);
        if (!archive || !m_scanner.policy().isFileCandidate(*archive) ||
            !ArchiveManifestReader::hasSupportedExtension(archive->fileName))
            continue;
        // The same archive can come from both the caller's list and a managed folder; counting it
        // twice would make its folder look ambiguous.
        if (processed.contains(archive->identity))
            continue;
        processed.insert(archive->identity);
        // Taken before the manifest is read or recalled, so it can show whether the archive
        // changed meanwhile.
        const std::optional<ExtractionFileStamp> stamp = ExtractionFileStamp::read(url);
        if (!stamp)
            continue;

        // Done before the manifest is read, so a folder related by name is reported as a candidate
        // even if the archive turns out to be busy or unreadable. Both dates must be known, and
        // equal dates count.
        const std::optional<QDateTime> archiveArrival = archiveDate(*archive);
        for (const TopLevelFileSnapshot& folder : std::as_const(candidates)) {
            const std::optional<QDateTime> folderArrival = folderDate(folder);
            if (archiveArrival && folderArrival && *folderArrival >= *archiveArrival &&
                isRelatedByName(folder.fileName, archive->fileName))
                recognition.candidateFolderIdentities.insert(folder.identity);
        }

        std::optional<ArchiveManifest> manifest;
        const auto cached = m_cache.constFind(archive->identity);
        // A hit may hold no manifest: a failed read is remembered too and is not repeated while
        // the stamp stays the same.
        if (cached != m_cache.cend() && cached->stamp == *stamp) {
            manifest = cached->manifest;
        } else {
            auto read = m_manifestReader(url);
            // Busy is a passing state, so it is not cached and the next pass tries again.
            if (!read && read.error() == ArchiveManifestError::busy)
                continue;
            if (read)
                manifest = std::move(*read);
            // An archive that changed while it was read proves nothing and is read again next time.
            if (ExtractionFileStamp::read(url) != stamp)
                continue;
            m_cache.insert(archive->identity, CachedManifest{*stamp, manifest});
        }

        // Keeps only manifests that could concern some candidate; dates are compared later, folder
        // by folder.
        if (manifest && std::any_of(candidates.cbegin(), candidates.cend(), [&](const TopLevelFileSnapshot& folder) {
                return isRelatedByName(folder.fileName, archive->fileName) ||
                       matchesRootDirectory(folder.fileName, *manifest);
            }))
            matchCandidates.append(MatchCandidate{*archive, *stamp, std::move(*manifest)});

        // Ten manifests of 10,000 entries reach the limit of 100,000 and stay; one entry more
        // empties the whole cache. Matches gathered so far are unaffected, and later passes read
        // the archives again.
        qsizetype cachedEntries = 0;
        for (const CachedManifest& entry : std::as_const(m_cache))
            cachedEntries += entry.manifest ? entry.manifest->entries().size() : 0;
        if (cachedEntries > maximumCachedEntries)
            m_cache.clear();
    }
    // Drops archives not processed in this pass, so the cache does not keep deleted ones.
    m_cache.removeIf([&](const auto& item) { return !processed.contains(item.key()); });

    const QString standardRoot = PosixPath::standardized(root);
    for (const TopLevelFileSnapshot& folder : std::as_const(candidates)) {
        if (parentPath(PosixPath::standardized(folder.url)) != standardRoot)
            continue;
        const std::optional<QDateTime> folderArrival = folderDate(folder);
        if (!folderArrival)
            continue;
        // The pointers stay valid because matchCandidates is no longer changed.
        QList<const MatchCandidate*> related;
        for (const MatchCandidate& candidate : std::as_const(matchCandidates)) {
            const std::optional<QDateTime> archiveArrival = archiveDate(candidate.archive);
            if (archiveArrival && *archiveArrival <= *folderArrival &&
                (isRelatedByName(folder.fileName, candidate.archive.fileName) ||
                 matchesRootDirectory(folder.fileName, candidate.manifest)))
                related.append(&candidate);
        }
        if (related.isEmpty())
            continue;
        // Marked before the tree is examined, so a folder that cannot be proved yet is still
        // reported. This also adds folders related only through the archive's root directory.
        recognition.candidateFolderIdentities.insert(folder.identity);

        const auto tree = m_treeScanner.scan(folder.url);
        // The limit equals the move guard's, so evidence is not made for a folder too large for
        // the guard to hold.
        if (!tree || tree->entries.size() > maximumComparedEntries)
            continue;
        const MatchCandidate* proved = nullptr;
        int matches = 0;
        // The loop does not stop at the first match, since a second one has to be seen. An archive
        // and its copy both match, giving 2, and the folder gets no evidence.
        for (const MatchCandidate* candidate : std::as_const(related)) {
            if (candidate->manifest.matches(*tree, folder.fileName, candidate->archive.fileName)) {
                proved = candidate;
                ++matches;
            }
        }
        // An ambiguous folder is never filed as extracted.
        if (matches != 1)
            continue;
        // Carries the stamp taken before the manifest was read, so the move guard refuses if the
        // archive has changed since then.
        recognition.evidenceByFolderIdentity.insert(
            folder.identity, ExtractedFolderEvidence{folder.url, folder.identity, proved->archive.url,
                                                     proved->archive.identity, proved->stamp, *tree});
    }
    return recognition;
}

} // namespace quorvel
