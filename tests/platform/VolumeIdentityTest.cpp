/*
 * Tests that a file system gets a stable UUID in canonical form, and that the mount table is
 * parsed and watched as expected. The pure functions run over tables of inputs, and volumeUuid()
 * over real files in temporary trees. Whatever needs mounting happens in helper tests that skip
 * themselves in a normal run: a parent test starts them by name in a child process with a private
 * mount namespace, hands over paths as parameters and reads back the UUIDs they report. Renaming a
 * helper therefore means changing the name in its parent test as well.
 */
#include "platform/VolumeIdentity.h"
#include "platform/MountInfo.h"
#include "platform/MountTableWatch.h"
#include "platform/UniqueFd.h"
#include "support/ChildTestRun.h"
#include "support/TemporaryTree.h"

#include <QFile>
#include <QSet>
#include <QUuid>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>
#include <optional>

#ifndef STATX_MNT_ID
// For headers that lack the macro; the bit asks statx() to fill in stx_mnt_id.
#define STATX_MNT_ID 0x1000U
#endif

namespace quorvel {
namespace {

using VolumeIdentity::derivedVolumeUuid;
using VolumeIdentity::volumeUuid;

// Readable in failure messages, unlike a QString.
std::string text(const std::optional<QString>& uuid)
{
    return uuid ? uuid->toStdString() : std::string("(none)");
}

// Turns the result around: nullopt means that the entry was found. One table column can then state
// either outcome.
std::optional<MountInfoMiss> missOf(const std::expected<MountInfoEntry, MountInfoMiss>& entry)
{
    return entry ? std::nullopt : std::optional(entry.error());
}

struct stat lstatOf(const QString& path)
{
    struct stat info
    {
    };
    // A fatal assertion cannot be used in a function that returns a value, so on failure the
    // caller gets the zeroed struct.
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info;
}

TEST(VolumeIdentityTest, VolumeUuidIsCanonicalAndStablePerDevice)
{
    test::TemporaryTree tree;
    const auto first = volumeUuid(tree.writeFile(QStringLiteral("a")));
    // A folder next to the file must give the same UUID, as it names the volume and not the entry.
    const auto second = volumeUuid(tree.makeDirectory(QStringLiteral("b")));
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    // 32 hex digits and 4 hyphens; the default text of QUuid adds braces and would be 38 long.
    EXPECT_EQ(first->size(), 36);
    EXPECT_EQ(*first, first->toLower());
    EXPECT_FALSE(QUuid::fromString(*first).isNull());
    EXPECT_FALSE(volumeUuid(tree.path(QStringLiteral("missing"))));
}

TEST(VolumeIdentityTest, DerivedUuidChangesWithEachInputAndNothingElse)
{
    const QByteArray fsid = QByteArray::fromHex("0a0b0c0d01020304");
    // Most rows change one input of the reference. The row "type and source split elsewhere"
    // guards the borders between inputs: "btrfs/" with "dev/sda2" joins to the same text as
    // "btrfs" with "/dev/sda2", so hashing the plain concatenation would give both the same UUID.
    const struct
    {
        const char* label;
        QByteArray type;
        QByteArray source;
        QByteArray fsid;
    } rows[] = {
        {"reference", "btrfs", "/dev/sda2", fsid},
        {"other type", "ext4", "/dev/sda2", fsid},
        {"other source", "btrfs", "/dev/sda3", fsid},
        {"other fsid", "btrfs", "/dev/sda2", QByteArray::fromHex("0a0b0c0d01020305")},
        {"zero fsid", "btrfs", "/dev/sda2", QByteArray(8, '\0')},
        {"type and source split elsewhere", "btrfs/", "dev/sda2", fsid},
        {"source and fsid split elsewhere", "btrfs", "/dev/sda20", QByteArray::fromHex("0b0c0d01020304")},
    };
    // Compares each row with all rows before it, not just with the reference.
    QSet<QString> seen;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const QString uuid = derivedVolumeUuid(row.type, row.source, row.fsid);
        EXPECT_EQ(text(uuid),
                  text(derivedVolumeUuid(QByteArray(row.type), QByteArray(row.source), QByteArray(row.fsid))))
            << "the same inputs give the same UUID";
        EXPECT_EQ(uuid.size(), 36);
        EXPECT_EQ(uuid, uuid.toLower());
        EXPECT_EQ(QUuid::fromString(uuid).version(), QUuid::Sha1) << "a name-based UUID";
        EXPECT_FALSE(seen.contains(uuid)) << "collides with an earlier row";
        seen.insert(uuid);
    }
}

TEST(VolumeIdentityTest, UnlistedUuidChangesWithTypeAndIdAndNeedsAnId)
{
    const QByteArray fsid = QByteArray::fromHex("0a0b0c0d01020304");
    const struct
    {
        const char* label;
        quint64 type;
        QByteArray fsid;
    } rows[] = {
        {"reference", 0xEF53, fsid},
        {"other type", 0x9123683E, fsid},
        {"other fsid", 0xEF53, QByteArray::fromHex("0a0b0c0d01020305")},
        {"type and fsid split elsewhere", 0xEF530, QByteArray::fromHex("a0b0c0d01020304")},
    };
    // Starts with a UUID made by derivedVolumeUuid() from the same ID, so the UUIDs of listed and
    // unlisted volumes must not coincide either.
    QSet<QString> seen{derivedVolumeUuid("ext4", "/dev/vda", fsid)};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const auto uuid = VolumeIdentity::unlistedVolumeUuid(row.type, row.fsid);
        ASSERT_TRUE(uuid);
        EXPECT_EQ(text(uuid), text(VolumeIdentity::unlistedVolumeUuid(row.type, QByteArray(row.fsid))));
        EXPECT_EQ(QUuid::fromString(*uuid).version(), QUuid::Sha1) << "a name-based UUID";
        EXPECT_EQ(*uuid, uuid->toLower());
        EXPECT_FALSE(seen.contains(*uuid)) << "collides with an earlier row";
        seen.insert(*uuid);
    }
    // derivedVolumeUuid() accepts a zero ID because type and source still tell volumes apart; here
    // only the type would be left, and no UUID is given.
    EXPECT_FALSE(VolumeIdentity::unlistedVolumeUuid(0xEF53, QByteArray(8, '\0'))) << "a zero ID tells nothing apart";
}

TEST(VolumeIdentityTest, RefusesAnEntryThatIsNotTheOneDescribed)
{
    test::TemporaryTree tree;
    const QString file = tree.writeFile(QStringLiteral("file"));
    const struct stat fileInfo = lstatOf(file);
    // Shows that a matching device and inode are accepted, so the refusals below come from the
    // mismatch and not from the file.
    ASSERT_TRUE(volumeUuid(file, fileInfo.st_dev, fileInfo.st_ino));

    const QString vanished = tree.writeFile(QStringLiteral("vanished"));
    const struct stat vanishedInfo = lstatOf(vanished);
    ASSERT_TRUE(QFile::remove(vanished));

    const QString replaced = tree.writeFile(QStringLiteral("replaced"));
    const struct stat replacedInfo = lstatOf(replaced);
    // The old file lives on under another name, so its inode cannot pass to the new one.
    ASSERT_TRUE(QFile::rename(replaced, tree.path(QStringLiteral("replaced.old"))));
    // Same path as before but another inode, so the struct taken above now describes a different
    // file.
    tree.writeFile(QStringLiteral("replaced"), "other");

    // The first two rows alter a single number each: a right inode on a wrong device must be
    // refused just like a wrong inode on the right device.
    const struct
    {
        const char* label;
        QString path;
        dev_t device;
        ino_t inode;
    } rows[] = {
        {"another inode", file, fileInfo.st_dev, fileInfo.st_ino + 1},
        {"another device", file, makedev(major(fileInfo.st_dev) + 1, minor(fileInfo.st_dev)), fileInfo.st_ino},
        {"gone since its lstat", vanished, vanishedInfo.st_dev, vanishedInfo.st_ino},
        {"replaced since its lstat", replaced, replacedInfo.st_dev, replacedInfo.st_ino},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_FALSE(volumeUuid(row.path, row.device, row.inode));
    }
}

TEST(MountInfoTest, FindsTheMountByIdOrDevice)
{
    // The type follows the first lone hyphen, and the number of optional fields before it varies:
    // none for mount 22, one for 28, two for 67. Mount 70 has a hyphen as its source too, and
    // mount 71 has no separator at all, which counts as not understood rather than not listed.
    const QByteArray table = "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
                             "28 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw,discard\n"
                             "67 28 0:41 / /mnt/my\\040disk rw,relatime shared:7 master:2 - fuse.sshfs "
                             "me@host:/srv rw\n"
                             "68 67 0:41 /sub /mnt/other rw - fuse.sshfs me@host:/srv/sub rw\n"
                             "70 28 0:50 / /mnt/dash rw - tmpfs - rw\n"
                             "71 28 0:51 / /mnt/broken rw\n";
    // IDs 2 and 6 are the leading digits of 22, 28, 67 and 68, so a search that matched only the
    // start of a number would find a mount for them.
    const struct
    {
        quint64 mountId;
        std::optional<MountInfoMiss> miss;
        const char* type;
        const char* source;
    } byId[] = {
        {22, std::nullopt, "proc", "proc"},
        {28, std::nullopt, "ext4", "/dev/vda"},
        {67, std::nullopt, "fuse.sshfs", "me@host:/srv"},
        {68, std::nullopt, "fuse.sshfs", "me@host:/srv/sub"},
        {70, std::nullopt, "tmpfs", "-"},
        {71, MountInfoMiss::notUnderstood, "", ""},
        {2, MountInfoMiss::notListed, "", ""},
        {6, MountInfoMiss::notListed, "", ""},
    };
    for (const auto& row : byId) {
        SCOPED_TRACE(row.mountId);
        const auto entry = MountInfo::entryForMount(table, row.mountId);
        // Fatal on purpose: if the outcome is not the expected one, the type and source of the row
        // say nothing.
        ASSERT_EQ(missOf(entry), row.miss);
        if (entry) {
            EXPECT_EQ(entry->fileSystemType, QByteArray(row.type));
            EXPECT_EQ(entry->source, QByteArray(row.source));
        }
    }
    // Device 0:41 is on two lines, mounts 67 and 68, with different sources.
    const auto byDevice = MountInfo::entryForDevice(table, makedev(0, 41));
    ASSERT_TRUE(byDevice);
    EXPECT_EQ(byDevice->source, QByteArray("me@host:/srv")) << "the first mount of the device";
    // 0:4 is the beginning of 0:41 and must not match it.
    EXPECT_EQ(missOf(MountInfo::entryForDevice(table, makedev(0, 4))), MountInfoMiss::notListed);
    EXPECT_EQ(missOf(MountInfo::entryForMount(QByteArray(), 22)), MountInfoMiss::notListed);
}

// Helper: mounts two file systems in turn on one folder, in a mount namespace of its own.
TEST(VolumeIdentityChild, MountsTwoVolumesInTurn)
{
    // The helper is an ordinary test to the test runner, and without this check a normal run would
    // try to mount in the namespace it was started in.
    if (!test::isChildRun())
        GTEST_SKIP() << "runs only as the child of VolumeIdentityTest.EveryMountHasItsOwnUuid";
    const QString mountPoint = test::childParameter("QUORVEL_MOUNT_POINT");
    const QString outside = test::childParameter("QUORVEL_OUTSIDE_FILE");
    const QByteArray encodedMountPoint = QFile::encodeName(mountPoint);
    MountTableWatch mounts;
    // Mounts that were there before the watch was made are no change, so the first change reported
    // below must come from the mount() call.
    EXPECT_FALSE(mounts.changedSinceLastCheck());

    // Both rounds use the same folder and the same type, so a UUID built from the path or from the
    // type alone would not change between them.
    for (const QByteArray& source : {QByteArrayLiteral("quorvel-first"), QByteArrayLiteral("quorvel-second")}) {
        SCOPED_TRACE(source.constData());
        ASSERT_EQ(::mount(source.constData(), encodedMountPoint.constData(), "tmpfs", 0, nullptr), 0)
            << std::strerror(errno);
        EXPECT_TRUE(mounts.changedSinceLastCheck());
        EXPECT_FALSE(mounts.changedSinceLastCheck()) << "a change is reported once";

        const QString item = mountPoint + QStringLiteral("/item");
        QFile file(item);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // An open file keeps the file system busy, and the umount() at the end of the round would
        // fail.
        file.close();
        struct statfs fileSystem
        {
        };
        ASSERT_EQ(::statfs(QFile::encodeName(item).constData(), &fileSystem), 0);
        // The raw bytes of f_fsid, without any conversion. The comparison below holds only if
        // volumeUuid() derives its UUID from the same bytes together with the type and the source.
        const QByteArray fsid(reinterpret_cast<const char*>(&fileSystem.f_fsid), sizeof(fileSystem.f_fsid));

        const auto uuid = volumeUuid(item);
        ASSERT_TRUE(uuid);
        EXPECT_EQ(text(uuid), text(derivedVolumeUuid("tmpfs", source, fsid)));
        EXPECT_EQ(text(volumeUuid(mountPoint)), text(uuid)) << "a mount point belongs to the volume mounted on it";
        // The outside file lies on the file system that holds the temporary tree, not on the
        // mounted one.
        EXPECT_NE(text(volumeUuid(outside)), text(uuid));
        const struct stat info = lstatOf(item);
        test::reportToParent(QStringLiteral("device"),
                             QStringLiteral("%1:%2").arg(major(info.st_dev)).arg(minor(info.st_dev)));
        test::reportToParent(QStringLiteral("uuid"), *uuid);

        ASSERT_EQ(::umount(encodedMountPoint.constData()), 0) << std::strerror(errno);
        // An unmount is a change as well. Reading it here also clears it, so the next round starts
        // without a pending change.
        EXPECT_TRUE(mounts.changedSinceLastCheck());
    }
}

TEST(VolumeIdentityTest, EveryMountHasItsOwnUuid)
{
    test::TemporaryTree tree;
    // The parent makes both paths, since the child gets nothing but their names through the
    // parameters.
    const test::ChildTestRun child(
        QStringLiteral("VolumeIdentityChild.MountsTwoVolumesInTurn"),
        {{QStringLiteral("QUORVEL_MOUNT_POINT"), tree.makeDirectory(QStringLiteral("mnt"))},
         {QStringLiteral("QUORVEL_OUTSIDE_FILE"), tree.writeFile(QStringLiteral("outside"))}},
        test::privateMountNamespace());
    if (child.wasUnavailable())
        GTEST_SKIP() << "this system allows no private mount namespace";
    // Checked before the UUIDs, because a child that failed midway may have reported just one of
    // them.
    ASSERT_TRUE(child.passed()) << child.output();
    const QStringList uuids = child.reported(QStringLiteral("uuid"));
    // One for each of the two sources mounted in turn.
    ASSERT_EQ(uuids.size(), 2);
    EXPECT_NE(uuids[0], uuids[1]);
}

// Helper: looks at file systems whose mounts lie outside its root, as a process in a chroot does.
TEST(VolumeIdentityChild, IdentifiesVolumesItsMountTableLacks)
{
    // This helper mounts and changes its root, which must not happen to the process running the
    // other tests.
    if (!test::isChildRun())
        GTEST_SKIP() << "runs only as the child of VolumeIdentityTest.VolumesOutsideTheMountTableHaveStableUuids";
    const QByteArray root = QFile::encodeName(test::childParameter("QUORVEL_NEW_ROOT"));
    const QByteArray hidden = QFile::encodeName(test::childParameter("QUORVEL_HIDDEN_MOUNT_POINT"));
    // A second file system, mounted outside the new root and reached only through a descriptor.
    ASSERT_EQ(::mount("quorvel-hidden", hidden.constData(), "tmpfs", 0, nullptr), 0) << std::strerror(errno);
    QFile hiddenItem(QFile::decodeName(hidden + "/item"));
    ASSERT_TRUE(hiddenItem.open(QIODevice::WriteOnly));
    hiddenItem.close();
    // Has to be opened before the chroot: afterwards the path no longer resolves, and the
    // descriptor is the one way left to the folder. O_PATH is enough to look up names below it.
    const UniqueFd hiddenFolder(::open(hidden.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(hiddenFolder);
    // The table the chroot sees lists /proc alone.
    ASSERT_EQ(::mount("/proc", (root + "/proc").constData(), nullptr, MS_BIND | MS_REC, nullptr), 0)
        << std::strerror(errno);
    ASSERT_EQ(::chroot(root.constData()), 0) << std::strerror(errno);
    // chroot() leaves the working directory where it was, outside the new root.
    ASSERT_EQ(::chdir("/"), 0);
    struct statx rootInfo
    {
    };
    ASSERT_EQ(::statx(AT_FDCWD, "/", 0, STATX_MNT_ID, &rootInfo), 0);
    // Checks the setup itself: if the mount of the root were listed, the rest would exercise the
    // ordinary look-up and prove nothing about unlisted volumes.
    ASSERT_EQ(missOf(MountInfo::entryForMount(MountInfo::read(), rootInfo.stx_mnt_id)), MountInfoMiss::notListed);

    const auto file = volumeUuid(QStringLiteral("/a"));
    ASSERT_TRUE(file);
    EXPECT_EQ(text(volumeUuid(QStringLiteral("/sub/b"))), text(file));
    EXPECT_EQ(text(volumeUuid(QStringLiteral("/sub"))), text(file));
    // Leads through the open descriptor to the file on the hidden mount, which has no path below
    // the new root.
    const auto other = volumeUuid(QStringLiteral("/proc/self/fd/%1/item").arg(hiddenFolder.get()));
    ASSERT_TRUE(other);
    EXPECT_NE(text(other), text(file)) << "another file system has another UUID";
    // A single process cannot show that the UUID lasts, so the parent compares the values of two
    // runs.
    test::reportToParent(QStringLiteral("uuid"), *file);
}

TEST(VolumeIdentityTest, VolumesOutsideTheMountTableHaveStableUuids)
{
    test::TemporaryTree tree;
    const QString root = tree.makeDirectory(QStringLiteral("root"));
    // The child binds /proc onto this folder, so it has to exist beforehand.
    tree.makeDirectory(QStringLiteral("root/proc"));
    tree.writeFile(QStringLiteral("root/a"));
    tree.makeDirectory(QStringLiteral("root/sub"));
    tree.writeFile(QStringLiteral("root/sub/b"));
    const QString hidden = tree.makeDirectory(QStringLiteral("hidden"));

    QStringList uuids;
    // Both runs can use the same folders, as each child mounts in a namespace of its own.
    for (int run = 0; run < 2; ++run) {
        const test::ChildTestRun child(
            QStringLiteral("VolumeIdentityChild.IdentifiesVolumesItsMountTableLacks"),
            {{QStringLiteral("QUORVEL_NEW_ROOT"), root}, {QStringLiteral("QUORVEL_HIDDEN_MOUNT_POINT"), hidden}},
            test::privateMountNamespace());
        if (child.wasUnavailable())
            GTEST_SKIP() << "this system allows no private mount namespace";
        ASSERT_TRUE(child.passed()) << child.output();
        uuids += child.reported(QStringLiteral("uuid"));
    }
    ASSERT_EQ(uuids.size(), 2);
    EXPECT_EQ(uuids[0], uuids[1]) << "the same in every process";
}

} // namespace
} // namespace quorvel
