/*
 * Checks how the claim of a single instance is taken, refused and released, and how the paths
 * around it are derived. RuntimeFolder pairs a runtime folder, where the control socket goes, with
 * a data folder, where instance.lock goes; InstanceLock::acquire() takes the claim for such a pair
 * and returns either the lock or an error with a kind. The claim lasts as long as the lock object,
 * so the tests steer it through scopes, moves and resets.
 */
#include "app/InstanceLock.h"
#include "app/RuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// Uses lstat, so a link would be reported itself and not its target. The mask drops the file type
// bits: 040700 for a private directory becomes 0700. The check is an EXPECT because ASSERT cannot
// be used in a function that returns a value.
mode_t permissionsOf(const QString& path)
{
    struct ::stat status
    {
    };
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0);
    return status.st_mode & 07777;
}

} // namespace

TEST(InstanceLock, onlyOneHolderAtATimeAndTheClaimEndsWithIt)
{
    QTemporaryDir base;
    const RuntimeFolder folder(base.filePath(u"quorvel"_s), base.filePath(u"data"_s));

    // Lives outside the block so that the claim outlasts it. The moved-from object ends with the
    // block and must not release anything.
    std::optional<InstanceLock> first;
    {
        auto acquired = InstanceLock::acquire(folder);
        ASSERT_TRUE(acquired) << acquired.error().description().toStdString();
        first.emplace(std::move(*acquired));
    }
    EXPECT_EQ(permissionsOf(folder.path()), mode_t(0700));

    // A second claim, even from this process through another open file, is refused at once.
    const auto second = InstanceLock::acquire(folder);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().kind, InstanceLockError::Kind::alreadyRunning);
    EXPECT_TRUE(second.error().description().contains(u"already running"_s));

    // Moving the claim keeps it; only its end frees it.
    std::optional<InstanceLock> moved(std::move(*first));
    // Destroys the moved-from lock; if it still owned the claim, the acquire below would succeed.
    first.reset();
    EXPECT_FALSE(InstanceLock::acquire(folder));
    moved.reset();
    EXPECT_TRUE(InstanceLock::acquire(folder));
}

TEST(InstanceLock, refusesARuntimeFolderOthersCouldReach)
{
    struct Row
    {
        const char* name;
        // A failing ASSERT inside one of these leaves just the lambda; the loop body still goes on
        // to acquire().
        std::function<void(const QString& base, const QString& folder)> prepare;
    };
    const QList<Row> rows{
        {"open to the group",
         [](const QString&, const QString& folder) {
             ASSERT_TRUE(QDir().mkdir(folder));
             // Set with chmod because the mode given to mkdir is cut down by the umask. 0750 adds
             // read and enter for the group to the owner's bits.
             ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0750), 0);
         }},
        {"readable by others",
         [](const QString&, const QString& folder) {
             ASSERT_TRUE(QDir().mkdir(folder));
             ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0704), 0);
         }},
        {"a link to a private folder",
         [](const QString& base, const QString& folder) {
             // The target is private to its owner, so the link itself is what must cause the
             // refusal.
             ASSERT_TRUE(QDir().mkdir(base + u"/elsewhere"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
             ASSERT_TRUE(QFile::link(base + u"/elsewhere"_s, folder));
         }},
        {"a file",
         [](const QString&, const QString& folder) {
             QFile file(folder);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new base per row, so what one row prepared cannot get in the way of the next.
        QTemporaryDir base;
        const QString path = base.filePath(u"quorvel"_s);
        row.prepare(base.path(), path);
        const auto lock = InstanceLock::acquire(RuntimeFolder(path, base.filePath(u"data"_s)));
        ASSERT_FALSE(lock);
        EXPECT_EQ(lock.error().kind, InstanceLockError::Kind::unusableFolder);
        // Nothing was repaired or created inside, and no claim was taken.
        EXPECT_FALSE(QFile::exists(path + u"/instance.lock"_s));
        EXPECT_FALSE(QFile::exists(base.filePath(u"data/instance.lock"_s)));
    }
}

// Two runtime folders over one data folder have different socket paths but the same lock file. The
// second claim must therefore fail although its own runtime folder is unused. The first lock has
// to stay in scope until then.
TEST(InstanceLock, isKeptBesideTheDatabasesWhateverTheRuntimeFolder)
{
    QTemporaryDir base;
    const QString data = base.filePath(u"data/com.tessmark.Quorvel"_s);
    ASSERT_TRUE(QDir().mkpath(base.filePath(u"run-a"_s)));
    ASSERT_TRUE(QDir().mkpath(base.filePath(u"run-b"_s)));
    const RuntimeFolder first(base.filePath(u"run-a/quorvel"_s), data);
    const RuntimeFolder second(base.filePath(u"run-b/quorvel"_s), data);
    EXPECT_EQ(first.lockFilePath(), data + u"/instance.lock"_s);
    EXPECT_NE(first.controlSocketPath(), second.controlSocketPath());

    const auto held = InstanceLock::acquire(first);
    ASSERT_TRUE(held) << held.error().description().toStdString();
    const auto refused = InstanceLock::acquire(second);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, InstanceLockError::Kind::alreadyRunning);

    // Another data folder means other databases, so another instance may run on them.
    EXPECT_TRUE(InstanceLock::acquire(RuntimeFolder(second.path(), base.filePath(u"other-data"_s))));
}

TEST(RuntimeFolder, takesOnlyAnAbsoluteBaseAndDataFolder)
{
    struct Row
    {
        const char* name;
        QString base;
        QString dataFolder;
        std::optional<QString> socket; // none: refused
        QString complaint;
    };
    const QString data = u"/home/u/.local/share/com.tessmark.Quorvel"_s;
    // The first two rows expect the same socket path, so a trailing slash must not lead to a
    // double one. The refused rows quote part of the message, which tells a bad base from a bad
    // data folder.
    const QList<Row> rows{
        {"absolute", u"/run/user/4242"_s, data, u"/run/user/4242/quorvel/control"_s, {}},
        {"trailing slash", u"/run/user/4242/"_s, data, u"/run/user/4242/quorvel/control"_s, {}},
        {"unset with no fallback", QString(), data, std::nullopt, u"XDG_RUNTIME_DIR is unset"_s},
        {"relative", u"run"_s, data, std::nullopt, u"absolute path, not “run”"_s},
        {"dot-relative", u"./run/user"_s, data, std::nullopt, u"absolute path"_s},
        {"no data folder", u"/run/user/4242"_s, QString(), std::nullopt, u"data folder"_s},
        {"relative data folder", u"/run/user/4242"_s, u"share/q"_s, std::nullopt, u"data folder"_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto folder = RuntimeFolder::under(row.base, row.dataFolder);
        // An expected socket path also stands for expected success; once this holds, the branch
        // taken below fits the row.
        ASSERT_EQ(folder.has_value(), row.socket.has_value());
        if (folder) {
            EXPECT_EQ(folder->controlSocketPath(), *row.socket);
            EXPECT_EQ(folder->lockFilePath(), data + u"/instance.lock"_s);
        } else {
            EXPECT_TRUE(folder.error().contains(row.complaint)) << folder.error().toStdString();
        }
    }
}

TEST(RuntimeFolder, followsXdgRuntimeDir)
{
    // The optional keeps an unset variable apart from one set to an empty value, so that either
    // state can be put back.
    const std::optional<QByteArray> saved =
        qEnvironmentVariableIsSet("XDG_RUNTIME_DIR") ? std::optional(qgetenv("XDG_RUNTIME_DIR")) : std::nullopt;
    // Also runs on the early return of a failed ASSERT. The environment belongs to the whole
    // process, so later tests would otherwise see the changed value.
    const auto restore = qScopeGuard([&] {
        if (saved)
            qputenv("XDG_RUNTIME_DIR", *saved);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    });
    qputenv("XDG_RUNTIME_DIR", "/run/user/4242/");
    const auto folder = RuntimeFolder::forCurrentUser();
    ASSERT_TRUE(folder) << folder.error().toStdString();
    EXPECT_EQ(folder->path(), u"/run/user/4242/quorvel"_s);
    EXPECT_EQ(folder->controlSocketPath(), u"/run/user/4242/quorvel/control"_s);

    // A relative value has to be refused, not resolved against the working directory.
    qputenv("XDG_RUNTIME_DIR", "relative/run");
    EXPECT_FALSE(RuntimeFolder::forCurrentUser());
}
