/*
 * Tests the parts that decide whether a folder or file may be touched: markers stored as extended
 * attributes on folders, an advisory lock on a single file, and a policy that weighs marker,
 * record and folder preparation against each other. The marker and lock tests work on real files
 * in a temporary tree, some with another process holding the file. The policy test only passes
 * values in and compares the decision, without using the disk.
 */
#include "core/ArchiveTargetOwnershipPolicy.h"
#include "core/HeldAdvisoryFileLock.h"
#include "core/QuorvelDirectoryOwnershipMarker.h"
#include "support/ForeignProcessLock.h"
#include "support/TemporaryTree.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/xattr.h>

namespace quorvel {
namespace {

namespace Marker = QuorvelDirectoryOwnershipMarker;
using test::ForeignProcessLock;

// Writes the attribute directly, so that tests can store values the marker functions would not
// write. The flag 0 creates the attribute or replaces an existing one. A failed ASSERT leaves only
// this helper; the calling test continues.
void setRawAttribute(const QString& path, const char* name, const QByteArray& value)
{
    ASSERT_EQ(::setxattr(QFile::encodeName(path).constData(), name, value.constData(), size_t(value.size()), 0), 0);
}

// The whole value has to match. A check of only the first byte would accept the two-byte row, and
// a check for mere presence would accept all four.
TEST(OwnershipMarkerTest, ContainerMarkerIsExactlyTheByteOne)
{
    test::TemporaryTree tree;
    const struct
    {
        const char* name;
        QByteArray value;
        bool isContainer;
    } rows[] = {
        {"one", QByteArray(1, '\x01'), true},
        {"zero", QByteArray(1, '\x00'), false},
        {"two-bytes", QByteArray("\x01\x01", 2), false},
        {"text", QByteArrayLiteral("1"), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString folder = tree.makeDirectory(QString::fromLatin1(row.name));
        setRawAttribute(folder, Marker::containerAttributeName, row.value);
        EXPECT_EQ(Marker::isManagedContainer(folder), row.isContainer);
    }
    const QString unmarked = tree.makeDirectory(QStringLiteral("unmarked"));
    EXPECT_FALSE(Marker::isManagedContainer(unmarked));
    ASSERT_TRUE(Marker::markContainer(unmarked));
    EXPECT_TRUE(Marker::isManagedContainer(unmarked));
}

// read returns the stored bytes, while dateIdentifier also has to decode them. The steps reuse one
// folder, each replacing the value before it.
TEST(OwnershipMarkerTest, DateMarkerRoundTripsAndEmptyOrInvalidReadsAbsent)
{
    test::TemporaryTree tree;
    const QString folder = tree.makeDirectory(QStringLiteral("Day 2024-05-03"));
    EXPECT_FALSE(Marker::dateIdentifier(folder));
    ASSERT_TRUE(Marker::mark(folder, QStringLiteral("2024-05-03")));
    EXPECT_EQ(Marker::read(Marker::dateAttributeName, folder), QByteArrayLiteral("2024-05-03"));
    EXPECT_EQ(Marker::dateIdentifier(folder), QStringLiteral("2024-05-03"));

    // The attribute now exists with a length of zero, which must read the same as having no
    // attribute.
    setRawAttribute(folder, Marker::dateAttributeName, QByteArray());
    EXPECT_FALSE(Marker::read(Marker::dateAttributeName, folder));
    EXPECT_FALSE(Marker::dateIdentifier(folder));

    // The byte 0xff does not occur in UTF-8, so the raw value is found but yields no date.
    setRawAttribute(folder, Marker::dateAttributeName, QByteArray("\xff\xfe", 2));
    EXPECT_TRUE(Marker::read(Marker::dateAttributeName, folder));
    EXPECT_FALSE(Marker::dateIdentifier(folder)) << "bytes that are not UTF-8 count as no marker";

    const auto failed = Marker::mark(tree.path(QStringLiteral("missing")), QStringLiteral("2024-05-03"));
    ASSERT_FALSE(failed);
    // The error is the plain errno value, so callers can tell a missing folder from other
    // failures.
    EXPECT_EQ(failed.error(), ENOENT);
}

// Even a shared lock of the other process causes a refusal, so acquire has to ask for an exclusive
// one.
TEST(HeldAdvisoryFileLockTest, RefusedWhileAnotherProcessHoldsAFlock)
{
    test::TemporaryTree tree;
    const QString file = tree.writeFile(QStringLiteral("download.iso"));
    for (auto mode : {ForeignProcessLock::Mode::shared, ForeignProcessLock::Mode::exclusive}) {
        SCOPED_TRACE(mode == ForeignProcessLock::Mode::shared ? "shared" : "exclusive");
        {
            // The inner scope matters: the foreign lock ends with it, and only then can the
            // acquire below succeed.
            ForeignProcessLock foreign(file, mode);
            ASSERT_TRUE(foreign.isHeld());
            EXPECT_FALSE(HeldAdvisoryFileLock::acquire(file));
        }
        EXPECT_TRUE(HeldAdvisoryFileLock::acquire(file)) << "free again once the other process let go";
    }
}

// An open descriptor without a lock is no conflict, so a file that another program is merely
// reading can still be locked.
TEST(HeldAdvisoryFileLockTest, MerelyOpenElsewhereDoesNotRefuse)
{
    test::TemporaryTree tree;
    const QString file = tree.writeFile(QStringLiteral("download.iso"));
    ForeignProcessLock foreign(file, ForeignProcessLock::Mode::openOnly);
    ASSERT_TRUE(foreign.isHeld());
    EXPECT_TRUE(HeldAdvisoryFileLock::acquire(file));
}

TEST(HeldAdvisoryFileLockTest, KeepsOthersOutUntilReleased)
{
    test::TemporaryTree tree;
    const QString file = tree.writeFile(QStringLiteral("download.iso"));
    auto lock = HeldAdvisoryFileLock::acquire(file);
    ASSERT_TRUE(lock);
    // Locks of this kind belong to the open file description and not to the process, so a second
    // attempt from the same process is refused as well.
    EXPECT_FALSE(HeldAdvisoryFileLock::acquire(file)) << "a second open file description conflicts";
    // Destroying the held object releases the lock; there is no separate unlock call here.
    lock.reset();
    EXPECT_TRUE(HeldAdvisoryFileLock::acquire(file));
}

TEST(HeldAdvisoryFileLockTest, OnlyRegularFilesCanBeLocked)
{
    test::TemporaryTree tree;
    const QString file = tree.writeFile(QStringLiteral("real.txt"));
    EXPECT_FALSE(HeldAdvisoryFileLock::acquire(tree.makeDirectory(QStringLiteral("folder"))));
    // The link points to a file that could be locked, so the refusal shows that links are not
    // followed.
    EXPECT_FALSE(HeldAdvisoryFileLock::acquire(tree.makeSymbolicLink(QStringLiteral("link.txt"), file)));
    EXPECT_FALSE(HeldAdvisoryFileLock::acquire(tree.path(QStringLiteral("missing.txt"))));
}

TEST(HeldAdvisoryFileLockTest, KnowsWhetherAPathStillNamesTheLockedFile)
{
    test::TemporaryTree tree;
    const QString file = tree.writeFile(QStringLiteral("download.iso"));
    const auto lock = HeldAdvisoryFileLock::acquire(file);
    ASSERT_TRUE(lock);
    EXPECT_TRUE(lock->isHeldOn(file));
    // Renaming changes the name but not the file, so the lock moves along with it. It also frees
    // the old name for the link and the new file below.
    ASSERT_TRUE(QFile::rename(file, tree.path(QStringLiteral("renamed.iso"))));
    EXPECT_TRUE(lock->isHeldOn(tree.path(QStringLiteral("renamed.iso")))) << "the same file under another name";
    EXPECT_FALSE(lock->isHeldOn(file)) << "nothing there";
    tree.makeSymbolicLink(QStringLiteral("download.iso"), tree.path(QStringLiteral("renamed.iso")));
    EXPECT_FALSE(lock->isHeldOn(file)) << "a link to the locked file is not the file";
    // Removes the link only. The locked file still exists as renamed.iso, so the file created next
    // is certain to be a different one.
    ASSERT_TRUE(QFile::remove(file));
    tree.writeFile(QStringLiteral("download.iso"), "another file");
    EXPECT_FALSE(lock->isHeldOn(file));
}

TEST(ArchiveTargetOwnershipPolicyTest, DecidesFromPreparationAndRecord)
{
    using Kind = ArchiveTargetOwnershipDecision::Kind;
    const QString date = QStringLiteral("2024-05-03");
    const QString path = QStringLiteral("Day 2024-05-03");
    const QString identity = QStringLiteral("v2:0f3c2a1b-1234-4abc-9def-0123456789ab:42");
    // Builds a successful preparation of the same folder each time; only the marker found and
    // whether the folder was newly created vary.
    auto preparation = [&](bool wasCreated, std::optional<QString> marker) {
        ArchiveFolderPreparationResult p;
        p.relativeFolderPath = path;
        p.directoryIdentity = identity;
        p.ownershipDateIdentifier = std::move(marker);
        p.wasCreated = wasCreated;
        p.succeeded = true;
        return p;
    };
    const ManagedDayFolder record(date, path, identity);
    ManagedDayFolder pending = record;
    pending.pendingRelativePath = QStringLiteral("Month 2024-05/Day 2024-05-03");
    pending.pendingDestinationExpectedAbsent = true;
    // Same identity at another path, while the next record has the same path with another
    // identity. Either difference alone is a conflict as long as the recorded folder is not gone.
    const ManagedDayFolder elsewhere(date, QStringLiteral("Month 2024-05/Day 2024-05-03"), identity);
    const ManagedDayFolder otherIdentity(date, path, QStringLiteral("1:7"));

    const QString conflict = QStringLiteral("同一日期已有其他受管理目录或未完成迁移，已拒绝覆盖记录。");
    const struct
    {
        const char* name;
        ArchiveFolderPreparationResult preparation;
        std::optional<ManagedDayFolder> record;
        // Passed in as a fact; the policy does not look at the disk itself. It lets a stale record
        // give way to the folder now in place, but a record with a pending migration is still a
        // conflict.
        bool recordedFolderIsGone;
        // The third value is true only in rows where the recorded folder is gone and no migration
        // is pending.
        ArchiveTargetOwnershipDecision expected;
    } rows[] = {
        {"managed, marker agrees", preparation(false, date), record, false, {Kind::useManaged, {}}},
        {"managed, marker missing", preparation(false, std::nullopt), record, false, {Kind::repairMarker, {}}},
        {"managed, marker of another day",
         preparation(false, QStringLiteral("2024-05-04")),
         record,
         false,
         {Kind::reject, QStringLiteral("目标日期目录的所有权标记与受管理记录不一致。")}},
        {"record with pending migration", preparation(false, date), pending, false, {Kind::reject, conflict}},
        {"record elsewhere", preparation(false, date), elsewhere, false, {Kind::reject, conflict}},
        {"record of another folder", preparation(false, date), otherIdentity, false, {Kind::reject, conflict}},
        {"folder of the record gone, a new one made",
         preparation(true, date),
         record,
         true,
         {Kind::registerFolder, {}, true}},
        {"folder of the record replaced by an unmarked one",
         preparation(false, std::nullopt),
         otherIdentity,
         true,
         {Kind::useUnmanaged, {}, true}},
        {"folder of the record replaced by one of another day",
         preparation(false, QStringLiteral("2024-05-04")),
         record,
         true,
         {Kind::reject, QStringLiteral("目标目录属于另一个日期，已拒绝移动。"), true}},
        {"folder of the record gone, migration intent saved",
         preparation(true, date),
         pending,
         true,
         {Kind::reject, conflict}},
        {"no record, new folder", preparation(true, date), std::nullopt, false, {Kind::registerFolder, {}}},
        {"no record, existing unmarked",
         preparation(false, std::nullopt),
         std::nullopt,
         false,
         {Kind::useUnmanaged, {}}},
        {"no record, existing marked", preparation(false, date), std::nullopt, false, {Kind::registerFolder, {}}},
        {"no record, marked for another day",
         preparation(false, QStringLiteral("2024-05-04")),
         std::nullopt,
         false,
         {Kind::reject, QStringLiteral("目标目录属于另一个日期，已拒绝移动。")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Whole decisions are compared, so the message and the third value must match as well as
        // the kind.
        EXPECT_EQ(ArchiveTargetOwnershipPolicy::evaluate(row.preparation, row.record, row.recordedFolderIsGone, date),
                  row.expected);
    }
}

} // namespace
} // namespace quorvel
