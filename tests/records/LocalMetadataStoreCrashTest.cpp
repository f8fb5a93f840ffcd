#include "records/LocalMetadataStore.h"

#include "support/TemporaryTree.h"

#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvel {
namespace {

QList<ManagedDayFolder> foldersFrom(QDate first, int count)
{
    QList<ManagedDayFolder> folders;
    for (int i = 0; i < count; ++i) {
        const QString day = first.addDays(i).toString(Qt::ISODate);
        folders.append(
            ManagedDayFolder(day, QStringLiteral("Year 2000/Month 2000-01/Day ") + day,
                             QStringLiteral("v2:00000000-0000-0000-0000-000000000001:") + QString::number(i)));
    }
    return folders;
}

// A writer process is killed at arbitrary moments while it alternates between a large and a small
// state. Whatever moment the kill hits, the file holds one complete state and loads.
TEST(LocalMetadataStoreCrashTest, KilledWriterLeavesOldOrNewFileNeverAMix)
{
    test::TemporaryTree tree;
    const QString path = tree.path(QStringLiteral("quorvel-local-metadata.json"));
    const QList<ManagedDayFolder> large = foldersFrom(QDate(2000, 1, 1), 3000);
    const QList<ManagedDayFolder> small = foldersFrom(QDate(2024, 5, 1), 3);
    const QByteArray largeBytes = LocalMetadataStore::encode({1, large, {}});
    const QByteArray smallBytes = LocalMetadataStore::encode({1, small, {}});

    int interruptedWrites = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const QByteArray before = QFile::exists(path) ? tree.read(QStringLiteral("quorvel-local-metadata.json")) : "";
        int started[2];
        ASSERT_EQ(::pipe(started), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(started[0]);
            auto store = LocalMetadataStore::open(path, 10);
            if (!store)
                ::_exit(2);
            for (unsigned i = 0;; ++i) {
                // Announce each write as it begins, so the parent can kill inside one.
                if (::write(started[1], "w", 1) != 1 || !store->replaceManagedFolders(i % 2 ? small : large))
                    ::_exit(3);
            }
        }
        ::close(started[1]);
        // Wait for a varying number of writes to begin, then kill a moment into the latest one.
        const int writes = QRandomGenerator::global()->bounded(1, 6);
        char byte = 0;
        for (int i = 0; i < writes; ++i)
            ASSERT_EQ(::read(started[0], &byte, 1), 1);
        ::usleep(QRandomGenerator::global()->bounded(0, 3000));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        ::close(started[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped on its own with " << WEXITSTATUS(status);

        if (!QFile::exists(path)) {
            // Killed inside the very first write: still no file, as before.
            ASSERT_TRUE(before.isEmpty());
            continue;
        }
        const QByteArray after = tree.read(QStringLiteral("quorvel-local-metadata.json"));
        ASSERT_TRUE(after == largeBytes || after == smallBytes) << "file of " << after.size() << " bytes";
        if (after != before)
            ++interruptedWrites;
        auto reopened = LocalMetadataStore::open(path);
        ASSERT_TRUE(reopened.has_value());
        EXPECT_TRUE(reopened->loadManagedFolders() == large || reopened->loadManagedFolders() == small);
    }
    EXPECT_GT(interruptedWrites, 0);
}

} // namespace
} // namespace quorvel
