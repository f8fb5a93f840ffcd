/*
 * Checks how a row of the download index is turned into a path on disk. The resolver has two
 * levels: recordedItemPath() only judges the relative path and the folders on the way, while
 * existingItemPath() also wants a row marked present and a file whose identity is still the
 * recorded one. The tests write real files, take a row from them, then change the file, the
 * folders or the row and look for a path or nullopt. A second tree serves as the place outside the
 * root that links point to.
 */
#include "records/IndexedDownloadFileLocationResolver.h"

#include "core/FileSystemIdentity.h"
#include "platform/PosixPath.h"
#include "support/TemporaryTree.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>

namespace quorvel {
namespace {

// The rows hold the identity a file had when row() was called. Tests must therefore call row()
// before they replace or remove the file.
class IndexedDownloadFileLocationResolverTest : public ::testing::Test
{
protected:
    // A present row for the file now at `relative`, with its current identity.
    IndexedDownloadFile row(const QString& relative)
    {
        IndexedDownloadFile file;
        file.id = QUuid::createUuid();
        file.relativePath = relative;
        file.fileName = relative.section(u'/', -1);
        // If no identity can be read, the row gets an empty one instead of stopping the test.
        file.fileSystemIdentity =
            FileSystemIdentity::identifier(m_tree.path(relative), false, false).value_or(QString());
        file.isPresent = true;
        return file;
    }

    // lstat does not follow a link in the last place, so the number belongs to the item at the
    // path itself.
    static quint64 inodeOf(const QString& path)
    {
        struct stat info
        {
        };
        EXPECT_EQ(::lstat(PosixPath::encode(path).constData(), &info), 0);
        return quint64(info.st_ino);
    }

    test::TemporaryTree m_tree;
    test::TemporaryTree m_outside;
};

TEST_F(IndexedDownloadFileLocationResolverTest, RecordedLocationIsBelowTheRootWhetherOrNotTheItemExists)
{
    m_tree.writeFile(QStringLiteral("Day 2024-05-03/a.pdf"));
    const IndexedDownloadFile present = row(QStringLiteral("Day 2024-05-03/a.pdf"));
    EXPECT_EQ(IndexedDownloadFileLocationResolver::recordedItemPath(present, m_tree.root()),
              m_tree.path(QStringLiteral("Day 2024-05-03/a.pdf")));

    IndexedDownloadFile vanished = present;
    // Neither the file nor its two parent folders exist, yet the path is still given: missing
    // folders are no reason to refuse, only wrong ones are.
    vanished.relativePath = QStringLiteral("Year 2020/Month 2020-01/gone.pdf");
    EXPECT_EQ(IndexedDownloadFileLocationResolver::recordedItemPath(vanished, m_tree.root()),
              m_tree.path(QStringLiteral("Year 2020/Month 2020-01/gone.pdf")));
}

TEST_F(IndexedDownloadFileLocationResolverTest, RefusesInvalidPathsAndAnythingButRealFoldersOnTheWay)
{
    m_outside.writeFile(QStringLiteral("a.pdf"));
    m_tree.writeFile(QStringLiteral("plain-file"));
    m_tree.makeSymbolicLink(QStringLiteral("Day 2024-05-03"), m_outside.root());
    m_tree.makeDirectory(QStringLiteral("real"));
    // This link stays inside the root and leads to a real folder, and is refused all the same.
    // What counts is that it is a link, not where it ends.
    m_tree.makeSymbolicLink(QStringLiteral("real/inner-link"), m_tree.path(QStringLiteral("real")));
    // The first eight are refused for their text alone: parent steps, an absolute path, empty
    // parts, an empty path and dots. The last three are well formed but pass through a link or a
    // plain file.
    for (const char* relative : {"../outside.pdf", "a/../../b", "/etc/passwd", "a//b", "a/", "", ".", "a/./b",
                                 "Day 2024-05-03/a.pdf", "plain-file/a.pdf", "real/inner-link/a.pdf"}) {
        SCOPED_TRACE(relative);
        IndexedDownloadFile file;
        file.relativePath = QString::fromUtf8(relative);
        // recordedItemPath() does not ask whether the item exists, so a missing a.pdf cannot be
        // the reason for these refusals.
        EXPECT_EQ(IndexedDownloadFileLocationResolver::recordedItemPath(file, m_tree.root()), std::nullopt);
        EXPECT_EQ(IndexedDownloadFileLocationResolver::existingItemPath(file, m_tree.root()), std::nullopt);
    }
}

TEST_F(IndexedDownloadFileLocationResolverTest, HandsOnOnlyThePresentRecordedFile)
{
    m_tree.writeFile(QStringLiteral("Day 2024-05-03/a.pdf"));
    m_tree.writeFile(QStringLiteral("b.pdf"));
    const IndexedDownloadFile a = row(QStringLiteral("Day 2024-05-03/a.pdf"));
    const IndexedDownloadFile b = row(QStringLiteral("b.pdf"));
    EXPECT_EQ(IndexedDownloadFileLocationResolver::existingItemPath(a, m_tree.root()),
              m_tree.path(QStringLiteral("Day 2024-05-03/a.pdf")));

    // Replaced by another file of the same name (written beside, so it cannot reuse the inode).
    m_tree.writeFile(QStringLiteral("Day 2024-05-03/a.pdf.new"), QByteArrayLiteral("other"));
    // The system's rename puts the new file in place of the old one in a single step, whereas
    // QFile::rename will not overwrite an existing file.
    ASSERT_EQ(::rename(PosixPath::encode(m_tree.path(QStringLiteral("Day 2024-05-03/a.pdf.new"))).constData(),
                       PosixPath::encode(m_tree.path(QStringLiteral("Day 2024-05-03/a.pdf"))).constData()),
              0);
    // Path and name are the same as before; only the identity recorded in the row shows that this
    // is another file.
    EXPECT_EQ(IndexedDownloadFileLocationResolver::existingItemPath(a, m_tree.root()), std::nullopt);

    // An unavailable row never yields an item, even though its file is there.
    IndexedDownloadFile gone = b;
    gone.isPresent = false;
    EXPECT_EQ(IndexedDownloadFileLocationResolver::existingItemPath(gone, m_tree.root()), std::nullopt);

    // A missing file yields nothing.
    ASSERT_TRUE(QFile::remove(m_tree.path(QStringLiteral("b.pdf"))));
    // The row still says present, but the disk has the last word.
    EXPECT_EQ(IndexedDownloadFileLocationResolver::existingItemPath(b, m_tree.root()), std::nullopt);
}

TEST_F(IndexedDownloadFileLocationResolverTest, LegacyIdentityMatchesByInode)
{
    const QString path = m_tree.writeFile(QStringLiteral("a.pdf"));
    const quint64 inode = inodeOf(path);
    struct Row
    {
        QString identity;
        bool matches;
    };
    // The number before the colon is fixed here and not read from the file, and the first row
    // still matches, so the inode alone decides for this older form. The v2 form gets no such
    // leniency: with a foreign identifier the right inode does not help.
    const Row rows[] = {
        {QStringLiteral("2049:") + QString::number(inode), true},
        {QStringLiteral("2049:") + QString::number(inode + 1), false},
        {QStringLiteral("v2:00000000-0000-4000-8000-000000000000:") + QString::number(inode), false},
        {QStringLiteral("garbage"), false},
    };
    for (const Row& identity : rows) {
        SCOPED_TRACE(identity.identity.toStdString());
        IndexedDownloadFile file = row(QStringLiteral("a.pdf"));
        file.fileSystemIdentity = identity.identity;
        EXPECT_EQ(IndexedDownloadFileLocationResolver::existingItemPath(file, m_tree.root()).has_value(),
                  identity.matches);
    }
}

// The row is taken while a.pdf is a regular file, which is then replaced by a link of the same
// name. The link's target exists, so the refusal is not due to a missing file.
TEST_F(IndexedDownloadFileLocationResolverTest, ItemItselfBeingALinkIsNotHandedOn)
{
    m_outside.writeFile(QStringLiteral("a.pdf"));
    m_tree.writeFile(QStringLiteral("a.pdf"));
    IndexedDownloadFile file = row(QStringLiteral("a.pdf"));
    ASSERT_TRUE(QFile::remove(m_tree.path(QStringLiteral("a.pdf"))));
    m_tree.makeSymbolicLink(QStringLiteral("a.pdf"), m_outside.path(QStringLiteral("a.pdf")));
    EXPECT_EQ(IndexedDownloadFileLocationResolver::existingItemPath(file, m_tree.root()), std::nullopt);
}

} // namespace
} // namespace quorvel
