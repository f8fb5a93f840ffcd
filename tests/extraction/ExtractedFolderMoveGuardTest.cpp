/*
 * Exercises the last steps before an extracted folder is filed, on real temporary trees and
 * archives. Evidence is taken from a folder and its archive, a guard then checks that both still
 * agree with it and holds the folder's entries open and locked, and the move relies on that guard.
 * The tests change something between evidence and guard, or let another process hold a file, and
 * expect a refusal that leaves nothing locked. The last test covers the quiet period a folder must
 * pass before it counts as final.
 */
#include "extraction/ExtractedFolderMoveGuard.h"
#include "ExtractionTestSupport.h"
#include "core/ArchiveEngine.h"
#include "extraction/ExtractedFolderFinalization.h"
#include "extraction/ExtractedFolderMove.h"
#include "platform/ProcessDescriptorLimit.h"
#include "platform/UniqueFd.h"
#include "platform/WriteLeaseProbe.h"
#include "support/ForeignProcessLock.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::StringLiterals;

namespace {

// Two files and the implied folder sub make three entries; with the folder itself a guard holds
// four descriptors.
const QList<ArchivedFile> extractedPhotos{{u"a.jpg"_s, QByteArray(700, 'a')}, {u"sub/b.txt"_s, "bee"}};

// Puts each file below a root folder, so the archive has the layout whose root becomes the
// extracted folder.
QList<ArchivedFile> inArchive(const QString& root, const QList<ArchivedFile>& files)
{
    QList<ArchivedFile> archived;
    for (const ArchivedFile& file : files)
        archived.append({root + u'/' + file.path, file.contents});
    return archived;
}

// Success maps to an empty optional, so comparing with an expected error also fails when a guard
// was wrongly granted.
std::optional<ArchiveManifestError>
errorOf(const std::expected<std::unique_ptr<ExtractedFolderMoveGuard>, ArchiveManifestError>& result)
{
    return result ? std::nullopt : std::optional(result.error());
}

// An flock belongs to the open file description, not to the process. A fresh open therefore
// conflicts with a guard's lock even within this test process. A file that cannot be opened also
// gives false, and closing the descriptor drops the lock again.
bool canLockExclusively(const QString& path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool locked = descriptor >= 0 && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    if (descriptor >= 0)
        ::close(descriptor);
    return locked;
}

// Whether the kernel grants write leases on files of this tree at all; without them only the flock
// rules can see another process.
bool leasesWork(TemporaryTree& tree)
{
    tree.writeFile(u"lease-check"_s, "x");
    const UniqueFd descriptor(::open(QFile::encodeName(tree.path(u"lease-check"_s)).constData(), O_RDONLY | O_CLOEXEC));
    // A descriptor that failed to open counts as no lease support.
    const bool works =
        descriptor && WriteLeaseProbe::probe(descriptor.get()) == WriteLeaseProbe::Result::notOpenElsewhere;
    // The file goes away again so that the tree is as it was before the check.
    QFile::remove(tree.path(u"lease-check"_s));
    return works;
}

} // namespace

TEST(ExtractedFolderMoveGuard, holdsEveryEntryUntilReleased)
{
    TemporaryTree tree;
    const QString archive = writeZip(tree, u"photos.zip"_s, inArchive(u"photos"_s, extractedPhotos));
    const QString folder = extractInto(tree, u"photos"_s, extractedPhotos);
    auto guard = ExtractedFolderMoveGuard::make(evidenceNow(folder, archive), tree.root());
    ASSERT_TRUE(guard) << int(guard.error());
    EXPECT_EQ((*guard)->heldDescriptorCount(), 4); // the folder, a.jpg, sub, sub/b.txt
    // The locks are probed for a top-level file and a nested one, since the guard has to cover the
    // whole depth.
    EXPECT_FALSE(canLockExclusively(tree.path(u"photos/a.jpg"_s)));
    EXPECT_FALSE(canLockExclusively(tree.path(u"photos/sub/b.txt"_s)));
    (*guard)->releaseAll();
    // The guard object still exists here; releasing it empties it and frees the locks without
    // destroying it.
    EXPECT_EQ((*guard)->heldDescriptorCount(), 0);
    EXPECT_TRUE(canLockExclusively(tree.path(u"photos/a.jpg"_s)));
}

TEST(ExtractedFolderMoveGuard, reopensEntriesStoredUnderDecomposedNames)
{
    // The tree reports composed paths; the guard must still find the decomposed names on disk.
    TemporaryTree tree;
    const QList<ArchivedFile> files{{u"Cafe\u0301/Re\u0301sume\u0301.txt"_s, "cv"}};
    const QString archive = writeZip(tree, u"Cafe\u0301.zip"_s, inArchive(u"x"_s, files));
    const QString folder = extractInto(tree, u"Cafe\u0301"_s, files);
    const ExtractedFolderEvidence evidence = evidenceNow(folder, archive);
    // The scanned folder is not among its own entries: the two are the inner folder and the file.
    // The guard adds the outer folder, which makes three descriptors below.
    ASSERT_EQ(evidence.tree.entries.size(), 2);
    EXPECT_EQ(evidence.tree.entries.at(1).path, u"Caf\u00e9/R\u00e9sum\u00e9.txt"_s);
    const auto guard = ExtractedFolderMoveGuard::make(evidence, tree.root());
    ASSERT_TRUE(guard) << int(guard.error());
    EXPECT_EQ((*guard)->heldDescriptorCount(), 3);
}

TEST(ExtractedFolderMoveGuard, refusesWhenAnythingDiffersFromTheEvidence)
{
    struct Row
    {
        const char* name;
        // Runs after the evidence is taken and before the guard is made. An assertion that fails
        // inside it leaves just this function, not the test.
        std::function<void(TemporaryTree&)> change;
        ArchiveManifestError expected;
    };
    // Declared outside the rows because the lock must outlast the function that takes it, until
    // the guard has been tried.
    std::unique_ptr<ForeignProcessLock> foreignLock;
    const Row rows[] = {
        {"file grew",
         [](TemporaryTree& t) {
             QFile file(t.path(u"photos/a.jpg"_s));
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write("more");
         },
         ArchiveManifestError::busy},
        {"file locked by another process",
         [&](TemporaryTree& t) {
             foreignLock = std::make_unique<ForeignProcessLock>(t.path(u"photos/sub/b.txt"_s),
                                                                ForeignProcessLock::Mode::exclusive);
             ASSERT_TRUE(foreignLock->isHeld());
         },
         ArchiveManifestError::busy},
        {"file added", [](TemporaryTree& t) { t.writeFile(u"photos/new.txt"_s); }, ArchiveManifestError::busy},
        {"folder renamed",
         [](TemporaryTree& t) { ASSERT_TRUE(QDir().rename(t.path(u"photos"_s), t.path(u"renamed"_s))); },
         ArchiveManifestError::busy},
        {"folder moved into a subfolder",
         [](TemporaryTree& t) {
             t.makeDirectory(u"holder"_s);
             ASSERT_TRUE(QDir().rename(t.path(u"photos"_s), t.path(u"holder/photos"_s)));
         },
         ArchiveManifestError::busy},
        {"folder replaced by a copy",
         [](TemporaryTree& t) {
             // The copy has the same names and contents, so the refusal has to come from what
             // identifies the folder rather than from its files.
             ASSERT_TRUE(QDir().rename(t.path(u"photos"_s), t.path(u"old"_s)));
             extractInto(t, u"photos"_s, extractedPhotos);
         },
         ArchiveManifestError::busy},
        {"archive deleted", [](TemporaryTree& t) { ASSERT_TRUE(QFile::remove(t.path(u"photos.zip"_s))); },
         ArchiveManifestError::busy},
        {"archive replaced",
         [](TemporaryTree& t) {
             // Again the content is the same as before; a different file under the archive's name
             // does not count as the same archive.
             ASSERT_TRUE(QFile::rename(t.path(u"photos.zip"_s), t.path(u"old.zip"_s)));
             writeZip(t, u"photos.zip"_s, inArchive(u"photos"_s, extractedPhotos));
         },
         ArchiveManifestError::busy},
        {"archive grew",
         [](TemporaryTree& t) {
             QFile file(t.path(u"photos.zip"_s));
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write("x");
         },
         ArchiveManifestError::busy},
        {"symbolic link added",
         [](TemporaryTree& t) { t.makeSymbolicLink(u"photos/link"_s, t.path(u"photos/a.jpg"_s)); },
         ArchiveManifestError::unsafeOrEncrypted},
    };
    // Each row starts from a fresh tree, so one change cannot influence the next.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TemporaryTree tree;
        const QString archive = writeZip(tree, u"photos.zip"_s, inArchive(u"photos"_s, extractedPhotos));
        const QString folder = extractInto(tree, u"photos"_s, extractedPhotos);
        const ExtractedFolderEvidence evidence = evidenceNow(folder, archive);
        row.change(tree);
        const auto guard = ExtractedFolderMoveGuard::make(evidence, tree.root());
        EXPECT_EQ(errorOf(guard), row.expected);
        // The other process must let go first, or the lock check below would fail on its lock
        // instead of one left by the guard.
        foreignLock.reset();
        // A refused guard leaves nothing locked behind.
        if (tree.exists(u"photos/a.jpg"_s)) {
            // Rows that renamed or moved the folder have no file at this path and skip the check.
            EXPECT_TRUE(canLockExclusively(tree.path(u"photos/a.jpg"_s)));
        }
    }
}

TEST(ExtractedFolderMoveGuard, refusesWhileAnotherProcessHasAFileOpenWithoutALock)
{
    // A writer that never takes a flock is still writing: the folder is busy and stays where it is.
    for (const QString& heldFile : {u"photos/a.jpg"_s, u"photos/sub/b.txt"_s}) {
        SCOPED_TRACE(heldFile.toStdString());
        TemporaryTree tree;
        // Checked before the evidence is taken, because the check itself writes a file into the
        // tree.
        if (!leasesWork(tree))
            GTEST_SKIP() << "the file system grants no write leases here";
        const QString archive = writeZip(tree, u"photos.zip"_s, inArchive(u"photos"_s, extractedPhotos));
        const QString folder = extractInto(tree, u"photos"_s, extractedPhotos);
        const ExtractedFolderEvidence evidence = evidenceNow(folder, archive);
        const ArchiveDay day{2026, 12, 15};
        {
            // The block ends this object's life, which lets the same evidence be tried again
            // afterwards without the other process.
            const ForeignProcessLock holder(tree.path(heldFile), ForeignProcessLock::Mode::openOnly);
            ASSERT_TRUE(holder.isHeld());
            // The temporary result is gone at the end of this statement, so the next line sees
            // what a refusal leaves behind.
            EXPECT_EQ(errorOf(ExtractedFolderMoveGuard::make(evidence, tree.root())), ArchiveManifestError::busy);
            EXPECT_TRUE(canLockExclusively(tree.path(u"photos/a.jpg"_s))); // nothing stays held

            const ArchiveFileMoveResult result =
                moveExtractedFolder(ArchiveEngine(), evidence, day, day, tree.root(), std::nullopt);
            EXPECT_FALSE(result.succeeded);
            // The message says that the folder or its archive is still changing or in use and to
            // retry later.
            EXPECT_EQ(result.errorMessage, u"文件夹或对应压缩包仍在变化或被占用，稍后重试。"_s);
            EXPECT_TRUE(tree.exists(heldFile));
            EXPECT_FALSE(tree.exists(u"Day 2026-12-15/photos"_s));
        }
        // Once the other process has closed it, the same evidence holds.
        const auto guard = ExtractedFolderMoveGuard::make(evidence, tree.root());
        ASSERT_TRUE(guard) << int(guard.error());
        EXPECT_EQ((*guard)->heldDescriptorCount(), 4);
    }
}

TEST(ExtractedFolderMoveGuard, needsTheRaisedDescriptorLimitForTheLargestFolder)
{
    // Start from the descriptor limit desktop sessions usually give; the guard itself never
    // changes it.
    struct ::rlimit original
    {
    };
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
    // Holding the largest folder takes 2,049 descriptors besides those the process already uses.
    if (original.rlim_max != RLIM_INFINITY && original.rlim_max < 4096)
        GTEST_SKIP() << "the hard descriptor limit is below what the largest folder needs";
    // Just the soft limit drops to 1,024. The hard limit stays, so the process may raise the soft
    // one again later without privileges.
    const struct ::rlimit usual
    {
        1024, original.rlim_max
    };
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &usual), 0);
    // Used as a scope guard: the deleter frees nothing but sets the saved limits again on leaving
    // the test, also after a failed assertion. The saved struct is declared earlier and so
    // outlives it.
    const std::unique_ptr<const struct ::rlimit, void (*)(const struct ::rlimit*)> restore(
        &original, [](const struct ::rlimit* limit) { ::setrlimit(RLIMIT_NOFILE, limit); });

    // The files lie loose in many.zip, so the folder many matches through the archive's name.
    const auto folderOf = [](TemporaryTree& tree, int count) {
        QList<ArchivedFile> files;
        for (int index = 0; index < count; ++index)
            files.append({QStringLiteral("f%1").arg(index), "x"});
        const QString archive = writeZip(tree, u"many.zip"_s, files);
        return evidenceNow(extractInto(tree, u"many"_s, files), archive);
    };
    // Reading the directory needs a descriptor too, but that adds the same to both counts, so
    // comparing them still shows a leak.
    const auto openDescriptors = [] { return QDir(u"/proc/self/fd"_s).count(); };
    TemporaryTree largest;
    // 2,048 files and the folder itself need 2,049 descriptors, about twice the lowered limit.
    const ExtractedFolderEvidence evidence = folderOf(largest, 2048);

    // Too few descriptors: the folder counts as busy and nothing it took stays open or locked.
    const auto before = openDescriptors();
    EXPECT_EQ(errorOf(ExtractedFolderMoveGuard::make(evidence, largest.root())), ArchiveManifestError::busy);
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_TRUE(canLockExclusively(largest.path(u"many/f0"_s)));

    // With the soft limit raised to the hard one, as the program does at start, it is held whole.
    ASSERT_TRUE(ProcessDescriptorLimit::raiseSoftLimitToHardLimit());
    const auto guard = ExtractedFolderMoveGuard::make(evidence, largest.root());
    ASSERT_TRUE(guard);
    EXPECT_EQ((*guard)->heldDescriptorCount(), 2049);

    TemporaryTree tooLarge;
    // One file more gives limitExceeded, unlike the busy error that a shortage of descriptors gave
    // above.
    EXPECT_EQ(errorOf(ExtractedFolderMoveGuard::make(folderOf(tooLarge, 2049), tooLarge.root())),
              ArchiveManifestError::limitExceeded);
}

TEST(ExtractedFolderMove, filesTheFolderWholeUnderAFreeName)
{
    TemporaryTree tree;
    const QString archive = writeZip(tree, u"photos.zip"_s, inArchive(u"photos"_s, extractedPhotos));
    const QString folder = extractInto(tree, u"photos"_s, extractedPhotos);
    tree.makeDirectory(u"Day 2026-12-15/photos"_s); // an earlier folder of the same name stays
    const ExtractedFolderEvidence evidence = evidenceNow(folder, archive);
    const ArchiveEngine engine;
    const ArchiveDay day{2026, 12, 15};

    const ArchiveFileMoveResult result = moveExtractedFolder(engine, evidence, day, day, tree.root(), std::nullopt);
    ASSERT_TRUE(result.succeeded) << result.errorMessage.value_or(QString()).toStdString();
    // The taken name photos gets the suffix (1), and the earlier folder is not merged with the new
    // one.
    EXPECT_EQ(result.destinationPath, tree.path(u"Day 2026-12-15/photos (1)"_s));
    EXPECT_FALSE(tree.exists(u"photos"_s));
    EXPECT_EQ(tree.read(u"Day 2026-12-15/photos (1)/sub/b.txt"_s), "bee");
    // The same identity before and after shows that the folder itself was moved rather than
    // copied.
    EXPECT_EQ(FileSystemIdentity::identifier(result.destinationPath, true, false), evidence.folderIdentity);
    EXPECT_TRUE(tree.exists(u"photos.zip"_s)); // the archive is filed on its own
    // The locks held for the move must be gone once it returns.
    EXPECT_TRUE(canLockExclusively(tree.path(u"Day 2026-12-15/photos (1)/a.jpg"_s)));
}

TEST(ExtractedFolderMove, leavesAChangedFolderWhereItIs)
{
    TemporaryTree tree;
    const QString archive = writeZip(tree, u"photos.zip"_s, inArchive(u"photos"_s, extractedPhotos));
    const QString folder = extractInto(tree, u"photos"_s, extractedPhotos);
    const ExtractedFolderEvidence evidence = evidenceNow(folder, archive);
    // The file grows from 3 to 9 bytes, so the evidence no longer describes it.
    tree.writeFile(u"photos/sub/b.txt"_s, "grown bee");
    const ArchiveDay day{2026, 12, 15};

    const ArchiveFileMoveResult result =
        moveExtractedFolder(ArchiveEngine(), evidence, day, day, tree.root(), std::nullopt);
    EXPECT_FALSE(result.succeeded);
    EXPECT_EQ(result.errorMessage, u"文件夹或对应压缩包仍在变化或被占用，稍后重试。"_s);
    EXPECT_EQ(tree.read(u"photos/sub/b.txt"_s), "grown bee");

    // A folder below the top level is never moved as an extracted folder.
    tree.makeDirectory(u"holder"_s);
    ASSERT_TRUE(QDir().rename(folder, tree.path(u"holder/photos"_s)));
    // The evidence is taken anew at the nested place, so the refusal is about where the folder
    // lies and not about stale evidence. The different message below confirms it.
    ExtractedFolderEvidence nested = evidenceNow(tree.path(u"holder/photos"_s), archive);
    const ArchiveFileMoveResult refused =
        moveExtractedFolder(ArchiveEngine(), nested, day, day, tree.root(), std::nullopt);
    EXPECT_FALSE(refused.succeeded);
    EXPECT_EQ(refused.errorMessage, ArchiveEngine::unsafeSourceMessage());
    EXPECT_TRUE(tree.exists(u"holder/photos/a.jpg"_s));
}

TEST(ExtractedFolderFinalization, waitsForTenQuietSeconds)
{
    TemporaryTree tree;
    const QString folder = extractInto(tree, u"photos"_s, extractedPhotos);
    const ExtractedFolderTree first = ExtractedFolderTreeScanner(10000).scan(folder).value();
    // One byte more than the original 700 makes the trees differ by size, whatever the time stamps
    // say.
    tree.writeFile(u"photos/a.jpg"_s, QByteArray(701, 'a'));
    const ExtractedFolderTree changed = ExtractedFolderTreeScanner(10000).scan(folder).value();
    ASSERT_NE(first, changed);

    using std::chrono::milliseconds;
    ExtractedFolderFinalization finalization(first, milliseconds(100000));
    struct Row
    {
        const ExtractedFolderTree* tree;
        milliseconds uptime;
        bool isFinal;
    };
    // The rows feed one object, so their order matters. The first tree is final at 110,000,
    // exactly 10,000 after the start at 100,000. A different tree at that same moment restarts the
    // wait until 120,000. Returning to the first tree at 500,000 is a change again, although it
    // was final before, and the wait ends at 510,000.
    const Row rows[] = {
        {&first, milliseconds(100000), false},   {&first, milliseconds(109900), false},
        {&first, milliseconds(110000), true},    {&changed, milliseconds(110000), false},
        {&changed, milliseconds(119999), false}, {&changed, milliseconds(120000), true},
        {&first, milliseconds(500000), false},   {&first, milliseconds(510000), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.uptime.count());
        EXPECT_EQ(finalization.observe(*row.tree, row.uptime), row.isFinal);
    }
    // This is the time of the last change, not of the last observation at 510,000.
    EXPECT_EQ(finalization.lastActivityUptime(), milliseconds(500000));
}
