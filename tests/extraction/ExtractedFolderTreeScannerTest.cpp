/*
 * Scans real folders and checks both what is recorded and what is refused. A successful scan gives
 * the root's stamp and a flat, sorted list of entries; a refusal gives an error code and no
 * partial tree. The number passed to the scanner is its entry limit, set to 10000 where the limit
 * is not the point, and a replaceable clock lets the time budget run out without waiting.
 */
#include "extraction/ExtractedFolderTreeScanner.h"
#include "core/QuorvelDirectoryOwnershipMarker.h"
#include "platform/PosixPath.h"
#include "support/TemporaryTree.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using quorvel::test::TemporaryTree;

namespace {

// Maps success to an empty optional, so a scan that unexpectedly succeeds fails the comparison.
// Calling error() on a result that holds a value would be undefined behaviour.
std::optional<ArchiveManifestError> errorOf(const std::expected<ExtractedFolderTree, ArchiveManifestError>& result)
{
    return result ? std::nullopt : std::optional(result.error());
}

} // namespace

// Folders get entries of their own beside their content, an empty folder included, and hidden
// files are not skipped. The seven items created here therefore give nine entries, with "a" and
// "a/deep" added.
TEST(ExtractedFolderTreeScanner, recordsEveryEntrySortedWithItsStamp)
{
    TemporaryTree tree;
    tree.writeFile(u"photos/b.txt"_s, "bb");
    tree.writeFile(u"photos/a/deep/x.bin"_s, QByteArray(3000, 'x'));
    tree.writeFile(u"photos/a b.txt"_s, "");
    tree.writeFile(u"photos/.DS_Store"_s, "meta");
    tree.makeDirectory(u"photos/empty"_s);
    tree.writeFile(u"photos/Cafe\u0301.txt"_s, "cafe"); // stored decomposed, reported composed
    tree.writeFile(u"photos/\uFEFFbom.txt"_s, "b");     // a leading byte order mark is part of the name

    const auto scanned = ExtractedFolderTreeScanner(10000).scan(tree.path(u"photos"_s));
    ASSERT_TRUE(scanned) << int(scanned.error());
    QStringList paths;
    for (const ExtractedFolderTreeEntry& entry : scanned->entries) {
        SCOPED_TRACE(entry.path.toStdString());
        paths.append(entry.path);
        // Only top-level names here are stored differently from their normalised path.
        const QByteArray onDisk = entry.path.contains(u'/')
                                      ? PosixPath::encode(tree.path(u"photos/"_s + entry.path))
                                      : PosixPath::encode(tree.path(u"photos"_s)) + '/' + entry.fileSystemName;
        // The keyword is needed because stat is also the name of a function; the empty braces zero
        // the structure.
        struct ::stat status
        {
        };
        // Uses lstat so that the stamp compared is that of the entry itself, without following a
        // link.
        ASSERT_EQ(::lstat(onDisk.constData(), &status), 0);
        EXPECT_EQ(ExtractionFileStamp::fromStatus(status), entry.stamp);
        // A folder is recorded with size 0 even though its stamp carries whatever size the file
        // system reports for it.
        EXPECT_EQ(entry.size, entry.isDirectory ? 0u : quint64(entry.stamp.size));
    }
    // The order is that of the characters in the normalised path, so children need not follow
    // their folder directly: "a b.txt" comes between "a" and "a/deep" because a space sorts before
    // a slash.
    EXPECT_EQ(paths, (QStringList{u".DS_Store"_s, u"Caf\u00e9.txt"_s, u"a"_s, u"a b.txt"_s, u"a/deep"_s,
                                  u"a/deep/x.bin"_s, u"b.txt"_s, u"empty"_s, u"\uFEFFbom.txt"_s}));
    // The entry keeps the bytes stored on disk beside the composed path. Comparison uses the path,
    // but reaching the file needs the stored bytes.
    EXPECT_EQ(scanned->entries.at(1).fileSystemName, u"Cafe\u0301.txt"_s.toUtf8());
    EXPECT_EQ(scanned->entries.at(5).size, 3000u);
    // The scanned folder is not among its own entries, so its stamp is kept separately.
    EXPECT_EQ(scanned->rootStamp, ExtractionFileStamp::read(tree.path(u"photos"_s)));
}

// The rows share one tree, so each works under names of its own. Apart from the twins, which
// report busy, all are refused as unsafeOrEncrypted, including a root that is missing, a plain
// file or a link.
TEST(ExtractedFolderTreeScanner, refusesWhatCannotBeComparedSafely)
{
    TemporaryTree tree;
    // The byte 0xE9 followed by a dot is not valid UTF-8. The name is put together from bytes
    // because a QString could not carry it to the disk unchanged, and it is kept outside the table
    // for the removal at the end.
    const QByteArray undecodableName = QFile::encodeName(tree.path(u"latin1"_s)) + "/caf\xe9.txt";
    struct Row
    {
        const char* name;
        // Runs in the loop and not while the table is built, so a row's files appear just before
        // its scan.
        std::function<QString()> make; // returns the folder to scan
        ArchiveManifestError expected;
    };
    const Row rows[] = {
        {"symbolic link inside",
         [&] {
             tree.writeFile(u"link/a.txt"_s);
             tree.makeSymbolicLink(u"link/b.txt"_s, tree.path(u"link/a.txt"_s));
             return tree.path(u"link"_s);
         },
         ArchiveManifestError::unsafeOrEncrypted},
        {"hard-linked file",
         [&] {
             // The second name is made outside the scanned folder, so the scan meets the file once
             // and can only notice the other name through the link count.
             tree.writeFile(u"hard/a.txt"_s);
             ::link(QFile::encodeName(tree.path(u"hard/a.txt"_s)).constData(),
                    QFile::encodeName(tree.path(u"outside.txt"_s)).constData());
             return tree.path(u"hard"_s);
         },
         ArchiveManifestError::unsafeOrEncrypted},
        {"named pipe",
         [&] {
             // A pipe is neither a file nor a folder, and opening one for reading normally blocks
             // until a writer appears, so its type has to be known before it is opened.
             tree.makeDirectory(u"fifo"_s);
             ::mkfifo(QFile::encodeName(tree.path(u"fifo/pipe"_s)).constData(), 0600);
             return tree.path(u"fifo"_s);
         },
         ArchiveManifestError::unsafeOrEncrypted},
        {"name that is not UTF-8",
         [&] {
             tree.makeDirectory(u"latin1"_s);
             // The system call passes the bytes through as they are, without a conversion by Qt.
             const int descriptor = ::open(undecodableName.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
             if (descriptor >= 0)
                 ::close(descriptor);
             return tree.path(u"latin1"_s);
         },
         ArchiveManifestError::unsafeOrEncrypted},
        {"name with a colon",
         [&] {
             tree.writeFile(u"colon/a:b"_s);
             return tree.path(u"colon"_s);
         },
         ArchiveManifestError::unsafeOrEncrypted},
        {"day folder",
         [&] {
             const QString day = tree.makeDirectory(u"Day 2026-12-15"_s);
             tree.writeFile(u"Day 2026-12-15/a.txt"_s);
             // ADD_FAILURE is used because a fatal assertion returns without a value, which a
             // lambda returning a path does not allow.
             if (!QuorvelDirectoryOwnershipMarker::mark(day, u"2026-12-15"_s))
                 ADD_FAILURE() << "cannot mark";
             return day;
         },
         ArchiveManifestError::unsafeOrEncrypted},
        {"container folder",
         [&] {
             const QString month = tree.makeDirectory(u"Month 2026-11"_s);
             if (!QuorvelDirectoryOwnershipMarker::markContainer(month))
                 ADD_FAILURE() << "cannot mark";
             return month;
         },
         ArchiveManifestError::unsafeOrEncrypted},
        {"regular file", [&] { return tree.writeFile(u"plain.txt"_s); }, ArchiveManifestError::unsafeOrEncrypted},
        {"link to a folder",
         [&] {
             tree.makeDirectory(u"real"_s);
             return tree.makeSymbolicLink(u"alias"_s, tree.path(u"real"_s));
         },
         ArchiveManifestError::unsafeOrEncrypted},
        {"missing", [&] { return tree.path(u"missing"_s); }, ArchiveManifestError::unsafeOrEncrypted},
        {"composed and decomposed twins",
         [&] {
             // Both names normalise to the same composed path, so two different files would claim
             // one entry.
             tree.writeFile(u"twins/Caf\u00e9"_s);
             tree.writeFile(u"twins/Cafe\u0301"_s);
             return tree.path(u"twins"_s);
         },
         ArchiveManifestError::busy},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(errorOf(ExtractedFolderTreeScanner(10000).scan(row.make())), row.expected);
    }
    ::unlink(undecodableName.constData()); // a name Qt could not remove
}

// The folder holds three entries, "a", "sub" and "sub/b", and the root is not counted. A limit of
// 3 therefore passes and a limit of 2 fails.
TEST(ExtractedFolderTreeScanner, boundsEntriesAndTime)
{
    TemporaryTree tree;
    tree.writeFile(u"folder/a"_s);
    tree.writeFile(u"folder/sub/b"_s);
    const QString folder = tree.path(u"folder"_s);
    EXPECT_TRUE(ExtractedFolderTreeScanner(3).scan(folder));
    EXPECT_EQ(errorOf(ExtractedFolderTreeScanner(2).scan(folder)), ArchiveManifestError::limitExceeded);
    // Zero means that no entry is allowed, not that the limit is off.
    EXPECT_EQ(errorOf(ExtractedFolderTreeScanner(0).scan(folder)), ArchiveManifestError::limitExceeded);

    // Every reading of the clock moves it on by two seconds: the five-second budget runs out
    // at the third entry.
    auto now = std::make_shared<Uptime>(std::chrono::seconds(100));
    // The time sits behind a shared pointer so that copies of the clock advance the same value.
    // The start reads 102 and the entries 104, 106 and 108, which is 2, 4 and 6 seconds later.
    const ExtractedFolderTreeScanner slow(10000, [now] { return *now += std::chrono::seconds(2); });
    EXPECT_EQ(errorOf(slow.scan(folder)), ArchiveManifestError::limitExceeded);
}
