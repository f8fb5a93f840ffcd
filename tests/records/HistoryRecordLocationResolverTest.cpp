/*
 * Tests how the paths stored in a history record are turned into a place that can be shown, using
 * real files and links in temporary trees. candidatePaths gives an ordered list of the recorded
 * paths that lie inside the authorised root. resolve looks at the disk and gives an item to
 * reveal, a folder to open, or nothing, while existingItemPath answers the narrower question of
 * where the item itself still is. AuthorizedRootContainment is tested first, on its own, for what
 * counts as inside.
 */
#include "records/HistoryRecordLocationResolver.h"

#include "records/AuthorizedRootContainment.h"
#include "support/TemporaryTree.h"

#include <gtest/gtest.h>

#include <QFile>

namespace quorvel {
namespace {

using Resolution = HistoryRecordLocationResolution;

// Fills the fields these tests need; the others, such as the error message, keep their defaults.
// The file name is the part of the destination after the last slash, so Day 2024-05-03/a.pdf gives
// a.pdf.
OperationRecord record(bool succeeded, const QString& source, const QString& destination)
{
    OperationRecord result;
    result.id = QUuid::createUuid();
    result.fileName = destination.section(u'/', -1);
    result.sourcePath = source;
    result.destinationPath = destination;
    result.succeeded = succeeded;
    return result;
}

class HistoryRecordLocationResolverTest : public ::testing::Test
{
protected:
    QString root() const { return m_tree.root(); }
    QString path(const char* relative) const { return m_tree.path(QString::fromUtf8(relative)); }

    test::TemporaryTree m_tree;
    // A separate tree whose paths lie outside a root taken from m_tree.
    test::TemporaryTree m_outside;
};

TEST_F(HistoryRecordLocationResolverTest, ContainmentComparesWholeComponentsAfterResolvingLinks)
{
    m_tree.makeDirectory(QStringLiteral("Downloads/sub"));
    m_tree.makeDirectory(QStringLiteral("Downloads2"));
    m_tree.makeSymbolicLink(QStringLiteral("Downloads/escape"), m_outside.root());
    m_tree.makeSymbolicLink(QStringLiteral("alias"), path("Downloads/sub"));
    const QString downloads = path("Downloads");
    struct Row
    {
        QString item;
        bool inside;
    };
    // Downloads2 starts with the same letters as Downloads, so a plain prefix comparison would
    // accept it. escape/file.txt looks inside but its link leads out, while alias/file.txt looks
    // outside but its link leads into Downloads/sub. The root itself counts as inside, a path need
    // not exist yet, and an empty path is refused.
    const Row rows[] = {
        {downloads, true},
        {downloads + QStringLiteral("/"), true},
        {path("Downloads/sub/file.txt"), true},
        {path("Downloads/not/yet/created"), true},
        {path("Downloads2/file.txt"), false},
        {path("Downloads/../Downloads2"), false},
        {path("Downloads/escape/file.txt"), false},
        {path("alias/file.txt"), true},
        {m_outside.root(), false},
        {QString(), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.item.toStdString());
        EXPECT_EQ(AuthorizedRootContainment::isInsideAuthorizedRoot(row.item, downloads), row.inside);
    }
}

TEST_F(HistoryRecordLocationResolverTest, CandidatesKeepTheRecordOrderInsideTheRootOnly)
{
    struct Row
    {
        const char* name;
        OperationRecord record;
        QStringList expected;
    };
    // No files are created, so candidates are listed whether or not they exist. x/./y/../a.pdf is
    // cleaned to x/a.pdf, and ./a.pdf to a.pdf, which makes the latter a duplicate. An empty
    // source is dropped, not taken as a relative path that means the root.
    const Row rows[] = {
        {"success: destination first",
         record(true, path("a.pdf"), path("Day 2024-05-03/a.pdf")),
         {path("Day 2024-05-03/a.pdf"), path("a.pdf")}},
        {"failure: source first",
         record(false, path("a.pdf"), path("Day 2024-05-03/a.pdf")),
         {path("a.pdf"), path("Day 2024-05-03/a.pdf")}},
        {"relative paths are below the root",
         record(true, QStringLiteral("a.pdf"), QStringLiteral("x/./y/../a.pdf")),
         {path("x/a.pdf"), path("a.pdf")}},
        {"duplicates removed", record(true, path("a.pdf"), path("./a.pdf")), {path("a.pdf")}},
        {"empty and outside paths dropped", record(true, QString(), m_outside.path(QStringLiteral("a.pdf"))), {}},
        {"dot-dot out of the root dropped", record(true, path("../elsewhere/a.pdf"), path("ok.pdf")), {path("ok.pdf")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(HistoryRecordLocationResolver::candidatePaths(row.record, root()), row.expected);
    }
}

TEST_F(HistoryRecordLocationResolverTest, RevealsTheItemWhereItStillIs)
{
    m_tree.writeFile(QStringLiteral("a.pdf"));
    m_tree.writeFile(QStringLiteral("Day 2024-05-03/a.pdf"));
    const OperationRecord filed = record(true, path("a.pdf"), path("Day 2024-05-03/a.pdf"));
    // Both files exist, so the candidate order decides: for a success the destination wins over
    // the source.
    EXPECT_EQ(HistoryRecordLocationResolver::resolve(filed, root()),
              Resolution::revealItem(path("Day 2024-05-03/a.pdf")));
    EXPECT_EQ(HistoryRecordLocationResolver::existingItemPath(filed, root()), path("Day 2024-05-03/a.pdf"));

    // The destination is gone but a file is back at the source.
    ASSERT_TRUE(QFile::remove(path("Day 2024-05-03/a.pdf")));
    // The record is unchanged; the new answer comes from looking at the disk again.
    EXPECT_EQ(HistoryRecordLocationResolver::resolve(filed, root()), Resolution::revealItem(path("a.pdf")));
    EXPECT_EQ(HistoryRecordLocationResolver::existingItemPath(filed, root()), path("a.pdf"));
}

TEST_F(HistoryRecordLocationResolverTest, FiledFolderIsOpened)
{
    // Writing 1.jpg also creates photos as a folder, and that folder is the recorded item.
    m_tree.writeFile(QStringLiteral("Day 2024-05-03/photos/1.jpg"));
    const OperationRecord filed = record(true, path("photos"), path("Day 2024-05-03/photos"));
    // A folder gives openRecordedDirectory where a file would give revealItem. existingItemPath
    // makes no such difference and returns the path for both.
    EXPECT_EQ(HistoryRecordLocationResolver::resolve(filed, root()),
              Resolution::openRecordedDirectory(path("Day 2024-05-03/photos")));
    EXPECT_EQ(HistoryRecordLocationResolver::existingItemPath(filed, root()), path("Day 2024-05-03/photos"));
}

TEST_F(HistoryRecordLocationResolverTest, VanishedItemOpensTheNearestSurvivingFolderInside)
{
    m_tree.makeDirectory(QStringLiteral("Month 2024-05"));
    const OperationRecord filed = record(true, path("report.pdf"), path("Month 2024-05/Day 2024-05-03/sub/report.pdf"));
    // Going up from the destination, sub and Day 2024-05-03 are missing, so Month 2024-05 is the
    // first folder found. The parent of the source, the root, exists too, but the destination
    // comes first.
    EXPECT_EQ(HistoryRecordLocationResolver::resolve(filed, root()),
              Resolution::openRecordedDirectory(path("Month 2024-05")));
    // A surviving parent folder is not the item, so there is no path here although resolve has an
    // answer.
    EXPECT_EQ(HistoryRecordLocationResolver::existingItemPath(filed, root()), std::nullopt);

    // With nothing left of the chain, the authorised folder itself.
    const OperationRecord deeper = record(true, path("x"), path("Year 2023/Month 2023-01/x"));
    EXPECT_EQ(HistoryRecordLocationResolver::resolve(deeper, root()), Resolution::openRecordedDirectory(root()));
}

TEST_F(HistoryRecordLocationResolverTest, PathsOutsideTheRootResolveToNothing)
{
    // The source files really exist, so an empty answer comes from the containment check and not
    // from a missing file.
    m_outside.writeFile(QStringLiteral("a.pdf"));
    m_tree.makeDirectory(QStringLiteral("Downloads"));
    m_tree.writeFile(QStringLiteral("Downloads2/a.pdf"));
    const QString downloads = path("Downloads");
    for (const OperationRecord& outside :
         {record(true, m_outside.path(QStringLiteral("a.pdf")), m_outside.path(QStringLiteral("b.pdf"))),
          record(true, path("Downloads2/a.pdf"), path("Downloads/../Downloads2/a.pdf"))}) {
        SCOPED_TRACE(outside.sourcePath.toStdString());
        // With no candidate inside, there is no fallback to the authorised folder, unlike for an
        // item that has vanished from it.
        EXPECT_EQ(HistoryRecordLocationResolver::resolve(outside, downloads), std::nullopt);
        EXPECT_EQ(HistoryRecordLocationResolver::existingItemPath(outside, downloads), std::nullopt);
    }
}

TEST_F(HistoryRecordLocationResolverTest, NothingIsReachedThroughASymbolicLink)
{
    // x.pdf, y.pdf and z.pdf, the sources used below, are not created. They cannot supply the
    // item, and the folder left to open is their parent, the root.
    m_outside.writeFile(QStringLiteral("secret/a.pdf"));
    m_tree.writeFile(QStringLiteral("real/a.pdf"));
    m_tree.makeSymbolicLink(QStringLiteral("escape"), m_outside.path(QStringLiteral("secret")));
    m_tree.makeSymbolicLink(QStringLiteral("Day 2024-05-03"), path("real"));
    m_tree.makeSymbolicLink(QStringLiteral("link.pdf"), path("real/a.pdf"));

    // A link below the root that leads outside: the path is not inside at all.
    const OperationRecord escaping = record(true, path("x.pdf"), path("escape/a.pdf"));
    EXPECT_TRUE(HistoryRecordLocationResolver::candidatePaths(escaping, root()) == QStringList{path("x.pdf")});
    EXPECT_EQ(HistoryRecordLocationResolver::resolve(escaping, root()), Resolution::openRecordedDirectory(root()));

    // A link that stays inside is still not followed: neither the item behind it nor its folder is used.
    const OperationRecord linkedFolder = record(true, path("y.pdf"), path("Day 2024-05-03/a.pdf"));
    // real/a.pdf exists and can be reached through this link, so a test for existence alone would
    // find it.
    EXPECT_EQ(HistoryRecordLocationResolver::existingItemPath(linkedFolder, root()), std::nullopt);
    EXPECT_EQ(HistoryRecordLocationResolver::resolve(linkedFolder, root()), Resolution::openRecordedDirectory(root()));

    const OperationRecord linkedFile = record(true, path("z.pdf"), path("link.pdf"));
    // Here the link is the last part of the path, not a folder on the way, and it is refused just
    // the same.
    EXPECT_EQ(HistoryRecordLocationResolver::existingItemPath(linkedFile, root()), std::nullopt);
    EXPECT_EQ(HistoryRecordLocationResolver::resolve(linkedFile, root()), Resolution::openRecordedDirectory(root()));
}

TEST_F(HistoryRecordLocationResolverTest, AuthorisedFolderMayItselfBeALink)
{
    m_tree.writeFile(QStringLiteral("target/Day 2024-05-03/a.pdf"));
    // Links are refused below the root, but the root itself may be one.
    const QString link = m_tree.makeSymbolicLink(QStringLiteral("Downloads"), path("target"));
    // Recorded under the authorised spelling and under the resolved one.
    for (const QString& spelling : {link, path("target")}) {
        SCOPED_TRACE(spelling.toStdString());
        const OperationRecord filed =
            record(true, spelling + QStringLiteral("/a.pdf"), spelling + QStringLiteral("/Day 2024-05-03/a.pdf"));
        // The answer keeps the spelling of the record. In the second pass the record says target
        // while the root is still the Downloads link, so they match once the link is resolved, yet
        // the returned path is not rewritten to start with Downloads.
        EXPECT_EQ(HistoryRecordLocationResolver::resolve(filed, link),
                  Resolution::revealItem(spelling + QStringLiteral("/Day 2024-05-03/a.pdf")));
        EXPECT_EQ(HistoryRecordLocationResolver::existingItemPath(filed, link),
                  spelling + QStringLiteral("/Day 2024-05-03/a.pdf"));
    }
}

} // namespace
} // namespace quorvel
