/*
 * Checks how day folders of an earlier layout are recognised from filing records. Each test writes
 * files into a temporary tree, builds records that say when they were filed, and asks candidates()
 * which folders it proposes. A folder is proposed only if the layout would have given exactly that
 * path on the filing day, the file is still there, the records agree on the day and no date marker
 * or managed folder speaks against it. Day calculations use one time zone, shared by the records
 * and the calendar.
 */
#include "records/LegacyArchiveFolderRecovery.h"
#include "core/FileSystemIdentity.h"
#include "core/QuorvelDirectoryOwnershipMarker.h"
#include "support/TemporaryTree.h"

#include <QDir>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

namespace Marker = QuorvelDirectoryOwnershipMarker;

// Fixed so that results do not depend on the zone of the machine running the tests.
const QTimeZone berlin("Europe/Berlin");

// Noon keeps the instant well away from midnight and from clock changes, so the date stays the one
// given.
QDateTime at(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(12, 0), berlin);
}

// Builds the record only and touches no file, so tests can describe filings whose file is missing
// or lies elsewhere.
OperationRecord filing(const QString& destination, const QDateTime& performedAt, bool succeeded = true)
{
    OperationRecord record;
    record.id = QUuid::createUuid();
    record.fileName = QFileInfo(destination).fileName();
    record.sourcePath = QStringLiteral("/elsewhere/") + record.fileName;
    record.destinationPath = destination;
    record.performedAt = performedAt;
    record.succeeded = succeeded;
    return record;
}

class LegacyArchiveFolderRecoveryTest : public ::testing::Test
{
protected:
    // A file filed into `folder` on `filedOn`, with the record that says so.
    OperationRecord filed(const QString& folder, const QDateTime& filedOn,
                          const QString& name = QStringLiteral("a.txt"))
    {
        return filing(tree.writeFile(folder + u'/' + name), filedOn);
    }
    // Reads the identity of the folder from disk, so the folder must already exist when this is
    // called.
    LegacyManagedFolderCandidate candidate(const QString& day, const QString& folder) const
    {
        return {day, folder, *FileSystemIdentity::identifier(tree.path(folder), true, false)};
    }
    QList<LegacyManagedFolderCandidate> candidates(const QList<OperationRecord>& records,
                                                   const QList<ManagedDayFolder>& existing = {}) const
    {
        return recovery.candidates(tree.root(), records, existing);
    }

    test::TemporaryTree tree;
    LegacyArchiveFolderRecovery recovery{ArchiveCalendar(berlin)};
};

TEST_F(LegacyArchiveFolderRecoveryTest, AcceptsOnlyThePathTheEarlierLayoutGaveOnTheFilingDay)
{
    // The layout depends on the age of the day when the file was filed. Up to 14 days gave 0503,
    // older days of the same year gave 05/0503, and a day of an earlier year gave 2024/12/1231
    // even when only two days old. Without a year folder, the year comes from the filing date:
    // 0229 is a real day when filed in 2024 but not in 2023.
    const struct
    {
        const char* folder;
        QDateTime filedOn;
        const char* day; // nullptr: not a folder of the earlier layout
    } rows[] = {
        {"0503", at(2024, 5, 10), "2024-05-03"},
        {"05/0503", at(2024, 6, 20), "2024-05-03"},
        {"05/0503", at(2024, 5, 10), nullptr},   // seven days: the layout gave 0503
        {"0503", at(2024, 6, 20), nullptr},      // 48 days: the layout gave 05/0503
        {"0501", at(2024, 5, 15), "2024-05-01"}, // 14 days is still recent
        {"0430", at(2024, 5, 15), nullptr},      // 15 days is not
        {"04/0430", at(2024, 5, 15), "2024-04-30"},
        {"2024/12/1231", at(2025, 1, 2), "2024-12-31"},
        {"12/1231", at(2025, 1, 2), nullptr},
        {"1231", at(2025, 1, 2), nullptr},
        {"2024/05/0503", at(2024, 6, 20), nullptr}, // same year: no year folder
        {"0229", at(2024, 3, 1), "2024-02-29"},
        {"0229", at(2023, 3, 1), nullptr},
        {"0230", at(2024, 2, 25), nullptr},
        {"06/0503", at(2024, 6, 20), nullptr}, // the day folder must begin with its month
        {"2024/5/0503", at(2025, 1, 2), nullptr},
        {"24/05/0503", at(2025, 1, 2), nullptr},
        {"0000/05/0503", at(2025, 1, 2), nullptr},
        {"٠٥٠٣", at(2024, 5, 10), nullptr}, // digits, but not ASCII ones
        {"05031", at(2024, 5, 10), nullptr},
        {"Day 2024-05-03", at(2024, 5, 10), nullptr},
        {"2024/05/0503/x", at(2025, 1, 2), nullptr},
    };
    for (const auto& row : rows) {
        const QString folder = QString::fromUtf8(row.folder);
        SCOPED_TRACE(folder.toStdString() + " filed " + row.filedOn.toString(Qt::ISODate).toStdString());
        // A tree for each row keeps folders of earlier rows from being found again.
        test::TemporaryTree rowTree;
        const auto record = filing(rowTree.writeFile(folder + QStringLiteral("/a.txt")), row.filedOn);
        const auto found = recovery.candidates(rowTree.root(), {record}, {});
        if (row.day) {
            // The expected value includes the folder's identity, so a right day with a wrong
            // folder would fail as well.
            const LegacyManagedFolderCandidate expected{
                QString::fromUtf8(row.day), folder, *FileSystemIdentity::identifier(rowTree.path(folder), true, false)};
            EXPECT_EQ(found, QList<LegacyManagedFolderCandidate>{expected});
        } else {
            EXPECT_TRUE(found.isEmpty()) << found.value(0).dateIdentifier.toStdString();
        }
    }
}

TEST_F(LegacyArchiveFolderRecoveryTest, RecordsThatShowNothingContributeNothing)
{
    const QString gone = tree.writeFile(QStringLiteral("0503/gone.txt"));
    // Only the file goes; its folder 0503 stays. An existing folder with a fitting name is not
    // enough without a filed file in it.
    QFile::remove(gone);
    // In turn: a filing that failed although its file exists, a file that is gone, a file directly
    // in the root without a day folder, and a path outside the root.
    const QList<OperationRecord> records{
        filing(tree.writeFile(QStringLiteral("0503/failed.txt")), at(2024, 5, 10), false),
        filing(gone, at(2024, 5, 10)),
        filing(tree.writeFile(QStringLiteral("top.txt")), at(2024, 5, 10)),
        filing(QStringLiteral("/elsewhere/0504/a.txt"), at(2024, 5, 10)),
    };
    EXPECT_TRUE(candidates(records).isEmpty());
}

TEST_F(LegacyArchiveFolderRecoveryTest, RecordsMustAgreeOnTheDay)
{
    // Filed in 2024 and in 2025: 0503 names a different day for each.
    const QList<OperationRecord> records{filed(QStringLiteral("0503"), at(2024, 5, 10), QStringLiteral("a.txt")),
                                         filed(QStringLiteral("0503"), at(2025, 5, 4), QStringLiteral("b.txt"))};
    // The first record stands for 2024-05-03, the second, filed a day after it, for 2025-05-03.
    // With two answers the folder is dropped instead of one being picked.
    EXPECT_TRUE(candidates(records).isEmpty());
    // With the first record alone the same folder is proposed, so the disagreement was what ruled
    // it out.
    EXPECT_EQ(candidates({records[0]}), QList{candidate(QStringLiteral("2024-05-03"), QStringLiteral("0503"))});
}

TEST_F(LegacyArchiveFolderRecoveryTest, DateMarkerMustNotNameAnotherDay)
{
    // A marker can only veto. It has to name a different day to do so; none at all, or bytes that
    // cannot be read as text, leave the records to decide.
    const struct
    {
        const char* name;
        std::optional<QByteArray> marker;
        bool proposed;
    } rows[] = {
        {"no marker", std::nullopt, true},
        {"marker of the same day", QByteArray("2024-05-03"), true},
        {"marker of another day", QByteArray("2024-05-04"), false},
        {"marker that is not UTF-8", QByteArray("\xff\xfe"), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        test::TemporaryTree rowTree;
        const auto record = filing(rowTree.writeFile(QStringLiteral("0503/a.txt")), at(2024, 5, 10));
        if (row.marker) {
            // Asserted because without the marker on disk the row would test nothing.
            ASSERT_TRUE(Marker::write(*row.marker, Marker::dateAttributeName, rowTree.path(QStringLiteral("0503"))));
        }
        EXPECT_EQ(recovery.candidates(rowTree.root(), {record}, {}).size(), row.proposed ? 1 : 0);
    }
}

TEST_F(LegacyArchiveFolderRecoveryTest, FolderReachedThroughALinkIsNotProposed)
{
    test::TemporaryTree outside;
    const struct
    {
        const char* name;
        QString linkName;
        QString target;
        QString recordedFolder;
    } rows[] = {
        {"day folder is a link inside", QStringLiteral("0503"), QStringLiteral("real0503"), QStringLiteral("0503")},
        {"month folder is a link outside", QStringLiteral("05"), outside.root(), QStringLiteral("05/0503")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        test::TemporaryTree rowTree;
        // A target starting with a slash is the outside tree, which exists already; a relative one
        // is first created inside the tree of this row.
        const QString target = row.target.startsWith(u'/') ? row.target : rowTree.makeDirectory(row.target);
        if (row.target.startsWith(u'/'))
            outside.writeFile(QStringLiteral("0503/a.txt"));
        else
            rowTree.writeFile(row.target + QStringLiteral("/a.txt"));
        rowTree.makeSymbolicLink(row.linkName, target);
        const auto record = filing(rowTree.path(row.recordedFolder + QStringLiteral("/a.txt")), at(2024, 6, 20));
        // The file can be reached through the link, so its absence cannot explain the empty
        // result.
        ASSERT_TRUE(QFileInfo::exists(record.destinationPath));
        EXPECT_TRUE(recovery.candidates(rowTree.root(), {record}, {}).isEmpty());
    }
    // The Downloads folder itself may be reached through a link.
    const QString linkedRoot = outside.makeSymbolicLink(QStringLiteral("Downloads"), tree.root());
    const auto record = filing(linkedRoot + QStringLiteral("/0503/a.txt"), at(2024, 5, 10));
    tree.writeFile(QStringLiteral("0503/a.txt"));
    EXPECT_EQ(recovery.candidates(linkedRoot, {record}, {}).size(), 1);
}

TEST_F(LegacyArchiveFolderRecoveryTest, DayOrPathAlreadyManagedIsNotProposedAgain)
{
    const QList<OperationRecord> records{filed(QStringLiteral("0503"), at(2024, 5, 10))};
    // The three folders differ in what they share with the record: the first has its day under
    // another path, the second its path under another day, the third neither. Day or path alone is
    // enough to hold a proposal back.
    const ManagedDayFolder sameDay(QStringLiteral("2024-05-03"), QStringLiteral("Day 2024-05-03"), std::nullopt);
    const ManagedDayFolder samePath(QStringLiteral("2024-05-04"), QStringLiteral("0503"), std::nullopt);
    const ManagedDayFolder unrelated(QStringLiteral("2024-05-04"), QStringLiteral("Day 2024-05-04"), std::nullopt);
    EXPECT_TRUE(candidates(records, {sameDay}).isEmpty());
    EXPECT_TRUE(candidates(records, {samePath}).isEmpty());
    EXPECT_EQ(candidates(records, {unrelated}).size(), 1);
}

TEST_F(LegacyArchiveFolderRecoveryTest, ProposalsAreSortedByDayAndMayShareOne)
{
    // Given out of date order, with two folders for 2024-05-03: 0503 was filed after seven days
    // and 05/0503 after 48, so both paths were right in their time.
    const QList<OperationRecord> records{
        filed(QStringLiteral("0612"), at(2024, 6, 20)),
        filed(QStringLiteral("05/0503"), at(2024, 6, 20)),
        filed(QStringLiteral("2023/12/1230"), at(2024, 6, 20)),
        filed(QStringLiteral("0503"), at(2024, 5, 10)),
    };
    const auto found = candidates(records);
    ASSERT_EQ(found.size(), 4);
    EXPECT_EQ(found[0], candidate(QStringLiteral("2023-12-30"), QStringLiteral("2023/12/1230")));
    EXPECT_EQ(found[1].dateIdentifier, QStringLiteral("2024-05-03"));
    EXPECT_EQ(found[2].dateIdentifier, QStringLiteral("2024-05-03"));
    // Compared as a set, because the order of two proposals for the same day is left open.
    EXPECT_EQ((QSet<QString>{found[1].relativePath, found[2].relativePath}),
              (QSet<QString>{QStringLiteral("0503"), QStringLiteral("05/0503")}));
    EXPECT_EQ(found[3], candidate(QStringLiteral("2024-06-12"), QStringLiteral("0612")));
    EXPECT_TRUE(tree.exists(QStringLiteral("0503/a.txt"))) << "nothing on disk changes";
}

} // namespace
} // namespace quorvel
