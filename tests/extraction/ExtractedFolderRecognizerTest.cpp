/*
 * Builds real zip archives and folders in a temporary tree and checks which folders are accepted
 * as the unpacked content of which archive. A scan takes folder snapshots, archive paths, managed
 * day-folder records and the root, and its result has two levels: candidate folders, and evidence
 * for folders whose whole content agreed with one archive. A folder can therefore be a candidate
 * without evidence, and many assertions turn on that difference. The caching tests keep one
 * recognizer over several scans, because what it remembers about archives lives in that object.
 */
#include "extraction/ExtractedFolderRecognizer.h"
#include "ExtractionTestSupport.h"
#include "core/FileSystemIdentity.h"
#include "core/QuorvelDirectoryOwnershipMarker.h"
#include "extraction/ArchiveManifestReader.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::StringLiterals;

namespace {

// The two lists describe the same files, but the archive paths carry a top folder and the folder
// paths do not. A match needs that shared prefix removed, so "photos/sub/b.txt" in the archive
// stands against "sub/b.txt" on disk.
const QList<ArchivedFile> photoFiles{{u"photos/a.jpg"_s, QByteArray(700, 'a')}, {u"photos/sub/b.txt"_s, "bee"}};
const QList<ArchivedFile> extractedPhotos{{u"a.jpg"_s, QByteArray(700, 'a')}, {u"sub/b.txt"_s, "bee"}};

// Takes a fresh listing of the root on each call, so the folder must already be on disk and later
// changes to it are not in the result. A missing folder is recorded as a failure, yet the caller
// carries on with a default snapshot.
TopLevelFileSnapshot folderSnapshot(const QString& root, const QString& name)
{
    for (const TopLevelFileSnapshot& folder : topLevelFolders(root)) {
        if (folder.fileName == name)
            return folder;
    }
    ADD_FAILURE() << "no folder " << name.toStdString();
    return {};
}

// Gives a file a new modification time, which changes its stamp but not its content.
void touch(const QString& path, qint64 seconds)
{
    // The first element is the access time and the second the modification time; the nanoseconds
    // are zero in both.
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    // A failed ASSERT leaves this helper only, so the calling test is marked as failed but keeps
    // running.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Wraps the real manifest reader and counts its calls, which makes cache hits visible as reads
// that did not happen.
struct CountingReader
{
    std::shared_ptr<int> reads = std::make_shared<int>(0);
    ExtractedFolderRecognizer::ManifestReader reader()
    {
        // The lambda holds its own copy of the shared pointer instead of this object, so copies of
        // the function made by the recognizer still add to the same counter.
        return [reads = reads](const QString& path) {
            ++*reads;
            return ArchiveManifestReader::read(path);
        };
    }
};

} // namespace

// The folder is called "photos 2" while the archive is photos.zip, so a number after the base name
// must not prevent a match. The PDF is passed as an archive as well, since the listing helper
// takes any regular file, and neither it nor "Other" may add a candidate.
TEST(ExtractedFolderRecognizer, provesAFolderThatIsExactlyItsArchive)
{
    TemporaryTree tree;
    const QString archive = writeZip(tree, u"photos.zip"_s, photoFiles);
    const QString folder = extractInto(tree, u"photos 2"_s, extractedPhotos);
    tree.writeFile(u"unrelated.pdf"_s);
    tree.makeDirectory(u"Other"_s);

    ExtractedFolderRecognizer recognizer;
    const ExtractionRecognition recognition =
        recognizer.scan(topLevelFolders(tree.root()), topLevelArchives(tree.root()), {}, tree.root());

    const TopLevelFileSnapshot snapshot = folderSnapshot(tree.root(), u"photos 2"_s);
    // This has to stop the test on failure: value() below would return default evidence for a
    // missing key, and the later comparisons would only add noise.
    ASSERT_EQ(recognition.evidenceByFolderIdentity.keys(), QStringList{snapshot.identity});
    EXPECT_EQ(recognition.candidateFolderIdentities, QSet<QString>{snapshot.identity});
    const ExtractedFolderEvidence& evidence = recognition.evidenceByFolderIdentity.value(snapshot.identity);
    EXPECT_EQ(evidence.folderURL, folder);
    EXPECT_EQ(evidence.folderIdentity, FileSystemIdentity::identifier(folder, true, false));
    EXPECT_EQ(evidence.archiveURL, archive);
    EXPECT_EQ(evidence.archiveIdentity, FileSystemIdentity::identifier(archive, false, false));
    EXPECT_EQ(evidence.archiveStamp, ExtractionFileStamp::read(archive));
    // An independent scan must give the same tree, stamps included, so nothing may touch the
    // folder between the recognizer's scan and this one.
    EXPECT_EQ(evidence.tree, ExtractedFolderTreeScanner(10000).scan(folder).value());
}

// Each row starts from a matching archive and folder and spoils one thing. Rows that differ in
// content stay candidates, while rows that fail on name, dates or the day-folder mark do not even
// become one.
TEST(ExtractedFolderRecognizer, leavesFoldersThatAreNotProvedAlone)
{
    struct Row
    {
        const char* name;
        QString folder;
        // An empty function means the step is skipped. This one changes the disk before the
        // snapshot is taken; the next one edits the snapshot afterwards, because a file's birth
        // time cannot simply be set on disk.
        std::function<void(TemporaryTree&)> change;
        std::function<void(TopLevelFileSnapshot&, const TopLevelFileSnapshot& archive)> adjustSnapshot;
        bool isCandidate;
    };
    const Row rows[] = {
        {"extra file", u"photos"_s, [](TemporaryTree& t) { t.writeFile(u"photos/c.jpg"_s); }, {}, true},
        {"missing file", u"photos"_s, [](TemporaryTree& t) { QFile::remove(t.path(u"photos/a.jpg"_s)); }, {}, true},
        {"different size", u"photos"_s, [](TemporaryTree& t) { t.writeFile(u"photos/a.jpg"_s, "short"); }, {}, true},
        {"symbolic link inside",
         u"photos"_s,
         [](TemporaryTree& t) {
             // The file has to go first, because a symbolic link cannot be created over an
             // existing name.
             QFile::remove(t.path(u"photos/sub/b.txt"_s));
             t.makeSymbolicLink(u"photos/sub/b.txt"_s, t.path(u"photos/a.jpg"_s));
         },
         {},
         true},
        {"unrelated name", u"pictures"_s, {}, {}, false},
        {"copy-named folder", u"photos copy"_s, {}, {}, false},
        {"partial download name", u"photos.part"_s, {}, {}, false},
        {"folder older than its archive",
         u"photos"_s,
         {},
         [](TopLevelFileSnapshot& folder, const TopLevelFileSnapshot& archive) {
             // One hour before the archive was created, the folder cannot have come out of it. The
             // other date is left as it was, so the creation date alone must be enough to refuse.
             folder.creationDate = archive.creationDate->addSecs(-3600);
         },
         false},
        {"folder without dates",
         u"photos"_s,
         {},
         [](TopLevelFileSnapshot& folder, const TopLevelFileSnapshot&) {
             // With both dates gone, nothing shows that the folder appeared after the archive, and
             // the missing information counts against it.
             folder.creationDate.reset();
             folder.addedToDirectoryDate.reset();
         },
         false},
        {"day folder",
         u"photos"_s,
         [](TemporaryTree& t) {
             // The mark is set after the files are in place, so the content still matches and the
             // mark alone decides the row.
             ASSERT_TRUE(QuorvelDirectoryOwnershipMarker::mark(t.path(u"photos"_s), u"2026-12-15"_s));
         },
         {},
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TemporaryTree tree;
        const QString archive = writeZip(tree, u"photos.zip"_s, photoFiles);
        extractInto(tree, row.folder, extractedPhotos);
        if (row.change)
            row.change(tree);
        // Taken after the change on disk, so that the snapshot describes the folder as the
        // recognizer will find it.
        TopLevelFileSnapshot folder = folderSnapshot(tree.root(), row.folder);
        const auto archiveSnapshot = FileCandidateScanner().snapshot(archive);
        // One row dereferences the archive's creation date, so a file system without birth times
        // ends the whole test here instead of reading an empty optional.
        ASSERT_TRUE(archiveSnapshot && archiveSnapshot->creationDate) << "birth times are needed here";
        if (row.adjustSnapshot)
            row.adjustSnapshot(folder, *archiveSnapshot);

        ExtractedFolderRecognizer recognizer;
        // Passing one folder and one archive ties the result to this row's change.
        const ExtractionRecognition recognition = recognizer.scan({folder}, {archive}, {}, tree.root());
        EXPECT_TRUE(recognition.evidenceByFolderIdentity.isEmpty());
        // Evidence is absent in all rows, so this flag is what tells a refusal by content from an
        // earlier one.
        EXPECT_EQ(recognition.candidateFolderIdentities.contains(folder.identity), row.isCandidate);
    }
}

// Both "a.zip" and "a (1).zip" suit a folder named "a" and hold the same files, so either could be
// its source. The recognizer must not pick one: the folder stays a candidate without evidence.
// These archives have no top folder, so their paths equal those on disk.
TEST(ExtractedFolderRecognizer, identicalArchivesMakeTheFolderAmbiguous)
{
    TemporaryTree tree;
    const QList<ArchivedFile> files{{u"x.txt"_s, "xx"}, {u"y.txt"_s, "yyy"}};
    writeZip(tree, u"a.zip"_s, files);
    writeZip(tree, u"a (1).zip"_s, files);
    extractInto(tree, u"a"_s, files);

    ExtractedFolderRecognizer recognizer;
    const ExtractionRecognition recognition =
        recognizer.scan(topLevelFolders(tree.root()), topLevelArchives(tree.root()), {}, tree.root());
    EXPECT_TRUE(recognition.evidenceByFolderIdentity.isEmpty());
    EXPECT_EQ(recognition.candidateFolderIdentities, QSet<QString>{folderSnapshot(tree.root(), u"a"_s).identity});
}

// The archive lies inside a day folder and the list of top-level archives is empty, so the managed
// record is the only way to find it. A record that disagrees with the disk must not be followed.
TEST(ExtractedFolderRecognizer, findsArchivesAlreadyFiledIntoManagedDayFolders)
{
    struct Row
    {
        const char* name;
        std::function<void(ManagedDayFolder&)> adjustRecord;
        bool proved;
    };
    // Apart from the first row, each spoils one field of a valid record. The escaping path "../Day
    // 2026-12-14" would lead to a sibling of the root, and the other date, 2026-12-13, contradicts
    // the mark on the folder.
    const Row rows[] = {
        {"matching record", {}, true},
        {"other identity", [](ManagedDayFolder& record) { record.directoryIdentity = u"v2:other:1"_s; }, false},
        {"record without identity", [](ManagedDayFolder& record) { record.directoryIdentity.reset(); }, false},
        {"pending migration",
         [](ManagedDayFolder& record) { record.pendingRelativePath = u"Month 2026-12/Day 2026-12-14"_s; }, false},
        {"other date", [](ManagedDayFolder& record) { record.dateIdentifier = u"2026-12-13"_s; }, false},
        {"escaping path", [](ManagedDayFolder& record) { record.relativePath = u"../Day 2026-12-14"_s; }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TemporaryTree tree;
        const QString day = tree.makeDirectory(u"Day 2026-12-14"_s);
        ASSERT_TRUE(QuorvelDirectoryOwnershipMarker::mark(day, u"2026-12-14"_s));
        const QString archive = writeZip(tree, u"Day 2026-12-14/photos.zip"_s, photoFiles);
        extractInto(tree, u"photos"_s, extractedPhotos);
        // The identity is read from the real folder, so the unadjusted record agrees with the disk
        // in path, date and identity.
        ManagedDayFolder record(u"2026-12-14"_s, u"Day 2026-12-14"_s, FileSystemIdentity::identifier(day, true, false));
        if (row.adjustRecord)
            row.adjustRecord(record);

        ExtractedFolderRecognizer recognizer;
        const ExtractionRecognition recognition =
            recognizer.scan(topLevelFolders(tree.root()), {}, {record}, tree.root());
        // The day folder is itself among the scanned folders, so the checks ask about "photos" by
        // identity instead of comparing whole sets.
        const QString folderIdentity = folderSnapshot(tree.root(), u"photos"_s).identity;
        EXPECT_EQ(recognition.evidenceByFolderIdentity.contains(folderIdentity), row.proved);
        // A refused record leaves no archive to compare with, so the folder is not a candidate
        // either, unlike one whose content differs.
        EXPECT_EQ(recognition.candidateFolderIdentities.contains(folderIdentity), row.proved);
        if (row.proved) {
            EXPECT_EQ(recognition.evidenceByFolderIdentity.value(folderIdentity).archiveURL, archive);
        }
    }
}

// Follows the read count through five scans with one recognizer: 2, 2, 3, 3 and 4. A cached
// manifest is reused while the archive's stamp stays the same, and dropped once a scan no longer
// lists the archive.
TEST(ExtractedFolderRecognizer, rereadsAnArchiveOnlyWhenItChanges)
{
    TemporaryTree tree;
    const QString archive = writeZip(tree, u"photos.zip"_s, photoFiles);
    const QString broken = tree.writeFile(u"broken.zip"_s, "not an archive");
    extractInto(tree, u"photos"_s, extractedPhotos);
    // Gives the unreadable archive a folder of its own name, so both archives have something to be
    // compared with.
    extractInto(tree, u"broken"_s, {{u"x"_s, "x"}});
    CountingReader counter;
    ExtractedFolderRecognizer recognizer(FileCandidateScanner(), ExtractedFolderTreeScanner(10000), counter.reader());
    // The folder snapshots are new on each call while the recognizer and its cache persist, so a
    // saved read can only come from the cache.
    const auto scan = [&](const QStringList& archives) {
        return recognizer.scan(topLevelFolders(tree.root()), archives, {}, tree.root());
    };
    const QString photosIdentity = folderSnapshot(tree.root(), u"photos"_s).identity;
    const QString archiveIdentity = *FileSystemIdentity::identifier(archive, false, false);
    const QString brokenIdentity = *FileSystemIdentity::identifier(broken, false, false);

    EXPECT_EQ(scan({archive, broken}).evidenceByFolderIdentity.keys(), QStringList{photosIdentity});
    // One read for each archive; the failed one counts too.
    EXPECT_EQ(*counter.reads, 2);
    // Unchanged: both come from the cache, the unreadable one included.
    EXPECT_EQ(scan({archive, broken}).evidenceByFolderIdentity.keys(), QStringList{photosIdentity});
    EXPECT_EQ(*counter.reads, 2);
    touch(archive, 1600000000);
    EXPECT_EQ(scan({archive, broken}).evidenceByFolderIdentity.keys(), QStringList{photosIdentity});
    // Only the touched archive is read again, 2 + 1. Its content is the same, so the evidence is
    // found as before.
    EXPECT_EQ(*counter.reads, 3);
    // An archive no longer listed is forgotten.
    scan({archive});
    // The remaining archive keeps its entry and needs no read, so the counter is still 3 after
    // this scan.
    EXPECT_EQ(recognizer.cachedArchiveIdentities(), QStringList{archiveIdentity});
    scan({archive, broken});
    // The broken archive lost its entry and is read again, 3 + 1, while photos.zip is still
    // answered from the cache.
    EXPECT_EQ(*counter.reads, 4);
    QStringList cached = recognizer.cachedArchiveIdentities();
    // Both lists are sorted so that the comparison does not depend on the order in which the cache
    // returns its identities.
    cached.sort();
    QStringList expected{archiveIdentity, brokenIdentity};
    expected.sort();
    EXPECT_EQ(cached, expected);
}

// A manifest may be kept only if the archive stood still while it was read. Both failing modes run
// before the plain one on the same recognizer, so anything wrongly cached would show up later as a
// missing read.
TEST(ExtractedFolderRecognizer, neverCachesAnArchiveThatIsBusyOrChangesWhileRead)
{
    TemporaryTree tree;
    const QString archive = writeZip(tree, u"photos.zip"_s, photoFiles);
    extractInto(tree, u"photos"_s, extractedPhotos);
    const QString folderIdentity = folderSnapshot(tree.root(), u"photos"_s).identity;

    // Held by shared pointers because the reader captures by copy: the test can still switch the
    // mode and see the count after the recognizer has taken the function.
    auto behaviour = std::make_shared<int>(0); // 0: modify while reading, 1: busy, 2: plain read
    auto reads = std::make_shared<int>(0);
    ExtractedFolderRecognizer recognizer(
        FileCandidateScanner(), ExtractedFolderTreeScanner(10000),
        [=](const QString& path) -> std::expected<ArchiveManifest, ArchiveManifestError> {
            // Counted before the mode is looked at, so a busy attempt is a read as well.
            ++*reads;
            if (*behaviour == 1)
                return std::unexpected(ArchiveManifestError::busy);
            // The manifest is complete before the file is touched, so its content is correct. What
            // gives the change away is the stamp, which differs before and after the read.
            auto manifest = ArchiveManifestReader::read(path);
            if (*behaviour == 0)
                touch(path, 1600000000 + *reads);
            return manifest;
        });
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        *behaviour = mode;
        const ExtractionRecognition recognition =
            recognizer.scan(topLevelFolders(tree.root()), {archive}, {}, tree.root());
        EXPECT_TRUE(recognition.evidenceByFolderIdentity.isEmpty());
        // Candidacy does not depend on a usable manifest: the folder is still reported although
        // its archive could not be relied on.
        EXPECT_TRUE(recognition.candidateFolderIdentities.contains(folderIdentity));
        EXPECT_TRUE(recognizer.cachedArchiveIdentities().isEmpty());
    }
    *behaviour = 2;
    EXPECT_EQ(recognizer.scan(topLevelFolders(tree.root()), {archive}, {}, tree.root()).evidenceByFolderIdentity.keys(),
              QStringList{folderIdentity});
    // One read in each of the three scans, since neither failing mode left an entry behind.
    EXPECT_EQ(*reads, 3);
    EXPECT_EQ(recognizer.cachedArchiveIdentities().size(), 1);
}

// The limit is inclusive: 2048 entries are compared and proved, 2049 are not. The files lie
// directly in the folder, so the number of files is the number of entries, and archive and folder
// grow together so that no mismatch can explain the refusal.
TEST(ExtractedFolderRecognizer, doesNotCompareFoldersOfMoreThan2048Entries)
{
    for (const int count : {2048, 2049}) {
        SCOPED_TRACE(count);
        TemporaryTree tree;
        QList<ArchivedFile> files;
        for (int index = 0; index < count; ++index)
            files.append({QStringLiteral("f%1").arg(index), "x"});
        writeZip(tree, u"many.zip"_s, files);
        extractInto(tree, u"many"_s, files);
        ExtractedFolderRecognizer recognizer;
        const ExtractionRecognition recognition =
            recognizer.scan(topLevelFolders(tree.root()), topLevelArchives(tree.root()), {}, tree.root());
        EXPECT_EQ(recognition.evidenceByFolderIdentity.size(), count == 2048 ? 1 : 0);
        // Exceeding the limit costs the proof but not the candidacy, so this is 1 for both counts.
        EXPECT_EQ(recognition.candidateFolderIdentities.size(), 1);
    }
}

// Judges paths and file types, not content, so the empty files need not be valid archives.
TEST(ExtractedFolderRecognizer, acceptsOnlyArchivesReachedThroughRealFolders)
{
    TemporaryTree tree;
    const QString archive = tree.writeFile(u"inside/a.zip"_s);
    tree.makeSymbolicLink(u"linked"_s, tree.path(u"inside"_s));
    tree.makeSymbolicLink(u"link.zip"_s, archive);
    // The file in this second tree exists, so it is refused for where it lies and not for being
    // absent.
    TemporaryTree outside;
    const QString elsewhere = outside.writeFile(u"b.zip"_s);
    struct Row
    {
        QString url;
        bool safe;
    };
    // A ".." that stays below the root is accepted once resolved, while "linked/a.zip" reaches the
    // very same file through a link and is refused. The last path merely begins with the root's
    // text: for a root "/t/x" it is "/t/x2/a.zip", which a plain prefix test would take as inside.
    const Row rows[] = {
        {archive, true},
        {tree.path(u"inside/../inside/a.zip"_s), true},
        {tree.path(u"linked/a.zip"_s), false},
        {tree.path(u"link.zip"_s), false},
        {tree.path(u"inside/missing.zip"_s), false},
        {tree.root(), false},
        {elsewhere, false},
        {tree.root() + u"2/a.zip"_s, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url.toStdString());
        EXPECT_EQ(ExtractedFolderRecognizer::isSafeArchiveURL(row.url, tree.root()), row.safe);
    }
    // No root at all: refused rather than walking up past "/" for ever.
    EXPECT_FALSE(ExtractedFolderRecognizer::isSafeArchiveURL(archive, QString()));
}
