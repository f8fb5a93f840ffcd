/*
 * Runs the scanner on real files in a temporary tree and checks what it reports about them. One
 * test compares every kind of entry with its attributes and with a fresh snapshot of the same
 * path; others cover undecodable names, hard links and listing errors. The last feeds a listing
 * into the extracted-folder check, with day and month folders that carry ownership markers where
 * the file system permits. The fixture's listByName turns a listing into a lookup by name, so the
 * tests don't depend on listing order.
 */
#include "core/FileCandidateScanner.h"
#include "core/FileSystemIdentity.h"
#include "core/QuorvelDirectoryOwnershipMarker.h"
#include "platform/PosixFileSystem.h"
#include "platform/PosixPath.h"

#include "support/TemporaryTree.h"

#include <QHash>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quorvel {
namespace {

// Sets the modification time to a fixed instant with a sub-second part.
void setModificationTime(const QString& path, qint64 seconds, long nanoseconds)
{
    // The first entry sets the access time, the second the modification time. With
    // AT_SYMLINK_NOFOLLOW a link would be stamped itself instead of its target. A failed assertion
    // here leaves only this helper; the calling test goes on.
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, PosixPath::encode(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

class FileCandidateScannerTest : public ::testing::Test
{
protected:
    // ASSERT macros need a void function, so a failed listing is recorded with EXPECT and comes
    // back as an empty hash. Callers that need entries assert on the size.
    QHash<QString, TopLevelFileSnapshot> listByName(const QString& folder)
    {
        auto listed = m_scanner.snapshotsDirectlyInside(folder);
        EXPECT_TRUE(listed.has_value());
        QHash<QString, TopLevelFileSnapshot> byName;
        if (listed) {
            for (const TopLevelFileSnapshot& snapshot : *listed)
                byName.insert(snapshot.fileName, snapshot);
            // Two entries with the same name would collapse into one key, so equal sizes prove the
            // names unique.
            EXPECT_EQ(byName.size(), listed->size());
        }
        return byName;
    }

    test::TemporaryTree m_tree;
    FileCandidateScanner m_scanner;
};

TEST_F(FileCandidateScannerTest, ListsEveryKindWithItsAttributes)
{
    const QString file = m_tree.writeFile(QStringLiteral("Downloads/report.pdf"), QByteArrayLiteral("abc"));
    setModificationTime(file, 1'700'000'000, 123'456'789);
    m_tree.writeFile(QStringLiteral("Downloads/empty.txt"), QByteArray());
    m_tree.writeFile(QStringLiteral("Downloads/.DS_Store"));
    m_tree.makeDirectory(QStringLiteral("Downloads/Folder"));
    const QString link = m_tree.makeSymbolicLink(QStringLiteral("Downloads/link.pdf"), file);
    // The target is never created. The link must still be listed, which shows that listing needs
    // nothing from the far end.
    const QString dangling =
        m_tree.makeSymbolicLink(QStringLiteral("Downloads/dangling"), m_tree.path(QStringLiteral("nowhere")));
    const QString root = m_tree.path(QStringLiteral("Downloads"));

    const auto byName = listByName(root);
    ASSERT_EQ(byName.size(), 6);

    const TopLevelFileSnapshot& pdf = byName[QStringLiteral("report.pdf")];
    EXPECT_EQ(pdf.url, file);
    // A failed lookup turns into an empty string here, which would equal an empty identity in the
    // snapshot. The "v2:" check that follows rules that out.
    EXPECT_EQ(pdf.identity, FileSystemIdentity::identifier(file, false, false).value_or(QString()));
    EXPECT_TRUE(pdf.identity.startsWith(QStringLiteral("v2:")));
    EXPECT_TRUE(pdf.isRegularFile);
    EXPECT_FALSE(pdf.isDirectory || pdf.isSymbolicLink || pdf.isHidden || pdf.isPackage);
    EXPECT_EQ(pdf.size, 3u);
    ASSERT_TRUE(pdf.modificationDate.has_value());
    // 1,700,000,000 s becomes 1,700,000,000,000 ms, and 123,456,789 ns is cut to 123 ms, not
    // rounded.
    EXPECT_EQ(pdf.modificationDate->toMSecsSinceEpoch(), 1'700'000'000'123);
    EXPECT_EQ(pdf.creationDate, PosixFileSystem::birthTime(file));
    // The birth time, to the nanosecond, tells the file from a later one on the same inode.
    ASSERT_TRUE(pdf.incarnation.has_value());
    // The comparison above also holds when both sides lack a birth time, so the match with the
    // incarnation is made only if there is a date.
    if (pdf.creationDate) {
        // Integer division drops everything below a millisecond, which brings the finer
        // incarnation down to the precision of the date.
        EXPECT_EQ(pdf.incarnation->seconds * 1000 + pdf.incarnation->nanoseconds / 1'000'000,
                  pdf.creationDate->toMSecsSinceEpoch());
    }
    EXPECT_FALSE(pdf.addedToDirectoryDate.has_value());

    EXPECT_EQ(byName[QStringLiteral("empty.txt")].size, 0u); // zero stays zero
    EXPECT_TRUE(byName[QStringLiteral(".DS_Store")].isHidden);

    const TopLevelFileSnapshot& folder = byName[QStringLiteral("Folder")];
    EXPECT_TRUE(folder.isDirectory);
    EXPECT_FALSE(folder.isRegularFile);
    // A folder has no size at all, unlike the empty file above, whose size is a known zero.
    EXPECT_FALSE(folder.size.has_value());

    // Links are described, not followed; a link has no identity of its own, so its path stands in.
    const TopLevelFileSnapshot& pdfLink = byName[QStringLiteral("link.pdf")];
    EXPECT_TRUE(pdfLink.isSymbolicLink);
    EXPECT_FALSE(pdfLink.isRegularFile);
    EXPECT_EQ(pdfLink.identity, link);
    EXPECT_EQ(byName[QStringLiteral("dangling")].identity, dangling);

    // A fresh snapshot of one item equals its listing entry; after a change it differs.
    EXPECT_EQ(m_scanner.snapshot(file), pdf);
    // Rewriting the same path takes the size from 3 to 4 bytes, so the two snapshots must differ
    // even though path and name are unchanged.
    m_tree.writeFile(QStringLiteral("Downloads/report.pdf"), QByteArrayLiteral("abcd"));
    const auto changed = m_scanner.snapshot(file);
    ASSERT_TRUE(changed.has_value());
    EXPECT_EQ(changed->size, 4u);
    EXPECT_NE(*changed, pdf);
}

TEST_F(FileCandidateScannerTest, SkipsNamesThatAreNotUtf8AndKeepsHardLinkIdentities)
{
    const QString root = m_tree.makeDirectory(QStringLiteral("Downloads"));
    // The bytes 0xff and 0xfe cannot occur in UTF-8. The path is put together as raw bytes and
    // opened directly because a QString could not carry the name unchanged.
    const QByteArray badName = PosixPath::encode(root) + "/bad\xff\xfe.txt";
    const int fd = ::open(badName.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const QString original = m_tree.writeFile(QStringLiteral("Downloads/a.bin"));
    ASSERT_EQ(::link(PosixPath::encode(original).constData(),
                     PosixPath::encode(m_tree.path(QStringLiteral("Downloads/b.bin"))).constData()),
              0);

    const auto listed = m_scanner.snapshotsDirectlyInside(root);
    ASSERT_TRUE(listed.has_value());
    // Three entries exist on disk; the undecodable one is left out without failing the whole
    // listing.
    ASSERT_EQ(listed->size(), 2);
    // Both names lead to one inode and the identity is built from it, so hard links can be told
    // apart by name but not by identity.
    EXPECT_EQ(listed->at(0).identity, listed->at(1).identity);
    for (const TopLevelFileSnapshot& snapshot : *listed)
        EXPECT_TRUE(snapshot.fileName.endsWith(QStringLiteral(".bin")));
}

TEST_F(FileCandidateScannerTest, ReportsListingFailuresAndVanishedItems)
{
    const auto missing = m_scanner.snapshotsDirectlyInside(m_tree.path(QStringLiteral("missing")));
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().errorCode, ENOENT);
    EXPECT_FALSE(missing.error().description().isEmpty());

    const QString file = m_tree.writeFile(QStringLiteral("plain.txt"));
    // This path exists but is a file, so the error has to be ENOTDIR; callers can tell it from a
    // folder that is gone.
    const auto notFolder = m_scanner.snapshotsDirectlyInside(file);
    ASSERT_FALSE(notFolder.has_value());
    EXPECT_EQ(notFolder.error().errorCode, ENOTDIR);

    // An item may disappear between a listing and its snapshot. That, like an empty path, gives an
    // empty result.
    EXPECT_FALSE(m_scanner.snapshot(m_tree.path(QStringLiteral("gone.txt"))).has_value());
    EXPECT_FALSE(m_scanner.snapshot(QString()).has_value());
}

TEST_F(FileCandidateScannerTest, ExtractedFolderCandidatesExcludeTheSystemsOwnFolders)
{
    const QString root = m_tree.makeDirectory(QStringLiteral("Downloads"));
    m_tree.makeDirectory(QStringLiteral("Downloads/photos"));
    // From here each item breaks one rule: a temporary suffix, a leading dot, a link even though
    // its target qualifies, and a file instead of a folder.
    m_tree.makeDirectory(QStringLiteral("Downloads/photos.part"));
    m_tree.makeDirectory(QStringLiteral("Downloads/.cache"));
    m_tree.makeSymbolicLink(QStringLiteral("Downloads/linked"), m_tree.path(QStringLiteral("Downloads/photos")));
    m_tree.writeFile(QStringLiteral("Downloads/file.zip"));
    const QString day = m_tree.makeDirectory(QStringLiteral("Downloads/Day 2024-05-03"));
    const QString month = m_tree.makeDirectory(QStringLiteral("Downloads/Month 2024-04"));
    // Both calls have to succeed before the stricter expectation applies. If the day folder cannot
    // be marked, the month folder is not tried.
    const bool marked = QuorvelDirectoryOwnershipMarker::mark(day, QStringLiteral("2024-05-03")).has_value() &&
                        QuorvelDirectoryOwnershipMarker::markContainer(month).has_value();

    const auto byName = listByName(root);
    QStringList candidates;
    for (const TopLevelFileSnapshot& snapshot : byName) {
        if (m_scanner.isExtractedFolderCandidate(snapshot))
            candidates.append(snapshot.fileName);
    }
    // QHash iterates in no particular order, so the names are sorted before they are compared.
    candidates.sort();
    if (marked) {
        EXPECT_EQ(candidates, QStringList{QStringLiteral("photos")});
    } else {
        // File systems without user attributes cannot carry markers; the name rules still hold.
        EXPECT_EQ(candidates, (QStringList{QStringLiteral("Day 2024-05-03"), QStringLiteral("Month 2024-04"),
                                           QStringLiteral("photos")}));
    }
}

} // namespace
} // namespace quorvel
