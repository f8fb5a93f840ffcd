// A pass over the part of the tree that the monitor's events name must leave the index exactly as a
// whole-tree pass at the same moment does. Two copies of one index follow the same random changes:
// one with whole-tree passes, the other with passes over the part the events name.

#include "monitoring/DownloadsTreeEventMonitor.h"
#include "monitoring/InotifyHub.h"
#include "platform/PosixPath.h"
#include "records/DownloadsFileScanner.h"
#include "records/DownloadsFolderScanner.h"
#include "records/DownloadsIndexStore.h"
#include "records/DownloadsTreeChangeSet.h"
#include "records/SqliteConnection.h"
#include "support/TemporaryTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTimeZone>

#include <cstdio>
#include <random>

namespace quorvel {
namespace {

// Times are fixed seconds in UTC, so a run doesn't depend on the clock or time zone. The starting
// pass uses 1000 and step n uses 1000 + n * 10, so the twelve steps run from 1010 to 1120 and each
// pass has its own observation time.
QDateTime at(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
}

// The rows and journal of one index, with the identifiers of rows created after the common start
// replaced by what makes them unique: when and where each was discovered.
struct IndexContents
{
    // An id from the common start is its own key, because both copies hold it. A later row gets
    // "new@", its observation time, "|" and its path, because each copy makes its own id for it.
    QMap<QString, QString> rows; // key → every observable field but the id
    QStringList journal;         // sorted lines

    friend bool operator==(const IndexContents&, const IndexContents&) = default;
};

// GoogleTest finds this overload by argument-dependent lookup when a comparison fails, and so
// prints rows and changes as readable lines.
void PrintTo(const IndexContents& contents, std::ostream* out)
{
    for (auto row = contents.rows.cbegin(); row != contents.rows.cend(); ++row)
        *out << "\n  row " << row.key().toStdString() << " = " << row.value().toStdString();
    for (const QString& line : contents.journal)
        *out << "\n  change " << line.toStdString();
}

// A missing date becomes "-", which no number of milliseconds can equal, so an absent date and a
// date at zero stay different in the comparison.
QString text(const std::optional<QDateTime>& date)
{
    return date ? QString::number(date->toMSecsSinceEpoch()) : QStringLiteral("-");
}

class Index
{
public:
    explicit Index(const QString& path) : m_path(path) { reopen(); }

    void reopen()
    {
        // The old store is released before the file is opened again, so this object never holds
        // two stores on one database. The assertion returns from this function only; after a
        // failed open m_store stays empty and store() must not be used.
        m_store.reset();
        auto store = DownloadsIndexStore::open(m_path);
        ASSERT_TRUE(store.has_value()) << store.error().description().toStdString();
        m_store.emplace(std::move(*store));
    }
    void close() { m_store.reset(); }
    DownloadsIndexStore& store() { return *m_store; }

    IndexContents contents(const QSet<QString>& startIds)
    {
        // Filled while the journal is read, which has to happen before the first call of key():
        // both the rows and the journal lines are renamed through this map.
        QHash<QString, QString> discoveredAt; // file id → "observed|path" of its discovery
        QList<std::array<QString, 5>> changes;
        {
            auto connection = SqliteConnection::open(m_path);
            EXPECT_TRUE(connection.has_value());
            auto statement = connection->prepare(QStringLiteral(
                "SELECT file_id, kind, old_relative_path, new_relative_path, observed_at FROM file_changes;"));
            EXPECT_TRUE(statement.has_value());
            // Comparing with true ends the loop both at the last row and at any other result of
            // the step.
            while (statement->step() == true) {
                const auto column = [&](int index) {
                    return statement->columnIsNull(index) ? QStringLiteral("NULL") : statement->columnText(index);
                };
                changes.append({column(0), column(1), column(2), column(3), column(4)});
                if (column(1) == u"discovered")
                    discoveredAt.insert(column(0), column(4) + u'|' + column(3));
            }
        }
        // A row without a "discovered" entry gets the key "new@?". Two such rows would collide and
        // fail the uniqueness check below.
        const auto key = [&](const QString& id) {
            return startIds.contains(id) ? id : QStringLiteral("new@") + discoveredAt.value(id, QStringLiteral("?"));
        };

        IndexContents result;
        DownloadFileFilter all;
        // Rows of files that are gone are compared too, since a partial pass could go wrong just
        // by marking too many or too few files as unavailable.
        all.presence = DownloadFilePresenceFilter::all;
        std::optional<DownloadFileCursor> cursor;
        // Rows are read in pages of up to 500 until a page brings no further cursor. A failed page
        // is recorded as a test failure and ends the loop, because there is no cursor to go on
        // from.
        do {
            const auto page = m_store->page(all, cursor, 500);
            EXPECT_TRUE(page.has_value());
            if (!page)
                break;
            for (const IndexedDownloadFile& row : page->records) {
                // The id is written in upper case without braces, the same form startIds uses;
                // with any other form the lookup would miss and a starting row would be taken for
                // a new one.
                const QString id = row.id.toString(QUuid::WithoutBraces).toUpper();
                const QStringList fields{row.fileSystemIdentity,
                                         row.relativePath,
                                         row.fileName,
                                         row.size ? QString::number(*row.size) : QStringLiteral("-"),
                                         text(row.creationDate),
                                         text(row.modificationDate),
                                         rawValue(row.fileCategory),
                                         QString::number(row.isPackage),
                                         text(row.firstSeenAt),
                                         text(row.lastSeenAt),
                                         QString::number(row.isPresent),
                                         text(row.unavailableSince)};
                // The map would silently overwrite a row whose key is already there, hiding a file
                // that was indexed twice, so a repeated key is a failure of its own.
                EXPECT_FALSE(result.rows.contains(key(id))) << key(id).toStdString();
                result.rows.insert(key(id), fields.join(u' '));
            }
            cursor = page->nextCursor;
        } while (cursor);
        for (const auto& change : changes)
            result.journal.append(QStringList{key(change[0]), change[1], change[2], change[3], change[4]}.join(u' '));
        // The query sets no order and the order of entries may differ between the copies, so the
        // lines are compared as a sorted list. Repeated lines stay, so a change journalled twice
        // still shows.
        result.journal.sort();
        return result;
    }

private:
    QString m_path;
    std::optional<DownloadsIndexStore> m_store;
};

class PartialReconciliationEquivalenceTest : public ::testing::TestWithParam<unsigned>
{
public:
    // Runs once after the last seed; the static counter adds up the partial passes of the seeds
    // that ran to their end.
    static void TearDownTestSuite() { std::printf("partial passes over all seeds: %d\n", s_partialPasses); }

protected:
    static inline int s_partialPasses = 0;

    // Both folders lie under the same temporary base, so rename() can move entries between them
    // without crossing a file system. m_base must stay declared before m_root and m_outside, which
    // are initialised from it.
    PartialReconciliationEquivalenceTest()
        : m_root(m_base.makeDirectory(QStringLiteral("Downloads"))),
          m_outside(m_base.makeDirectory(QStringLiteral("Elsewhere"))), m_random(GetParam())
    {
    }

    // Relative paths of the folders (the root as "") and files now in the tree, or outside it.
    QStringList entries(const QString& top, bool folders) const
    {
        // The walk keeps a stack of folders still to be read, with "" standing for the top itself.
        // The root's own "" is added first and only for m_root, so the folder list of the tree is
        // never empty, while the one for the outside can be.
        QStringList result;
        if (folders && top == m_root)
            result.append(QString());
        QDir::Filters filter = (folders ? QDir::Dirs : QDir::Files) | QDir::NoDotAndDotDot | QDir::Hidden;
        QStringList pending{QString()};
        while (!pending.isEmpty()) {
            const QString folder = pending.takeLast();
            const QDir dir(folder.isEmpty() ? top : top + u'/' + folder);
            for (const QString& name : dir.entryList(filter, QDir::Name))
                result.append(folder.isEmpty() ? name : folder + u'/' + name);
            for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
                pending.append(folder.isEmpty() ? name : folder + u'/' + name);
        }
        return result;
    }

    // The list must not be empty, since the remainder by zero is undefined; callers check this
    // first or pass the folder list, which holds at least the root.
    template <typename T> const T& pick(const QList<T>& list) { return list[qsizetype(m_random() % list.size())]; }
    bool chance(int percent) { return int(m_random() % 100) < percent; }
    QString name(const char* stem)
    {
        // Six numbers and five endings give only 30 names per stem, such as "new3.pdf", so new
        // names often meet existing ones and replacements happen by chance as well.
        static const char* extensions[] = {".pdf", ".zip", ".txt", ".jpg", ""};
        return QString::fromLatin1(stem) + QString::number(m_random() % 6) +
               QString::fromLatin1(extensions[m_random() % 5]);
    }
    QString in(const QString& top, const QString& relative) const
    {
        // The root's empty path gives the top without a trailing slash: "" becomes top, and "a/b"
        // becomes top/a/b.
        return relative.isEmpty() ? top : top + u'/' + relative;
    }
    void write(const QString& absolute)
    {
        // Append mode creates a missing file and extends an existing one, adding 0 to 49 bytes.
        // With 0 bytes an existing file keeps its content.
        QFile file(absolute);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
        file.write(QByteArray(int(m_random() % 50), 'x'));
    }
    void move(const QString& from, const QString& to, QStringList& log)
    {
        // rename() replaces an existing file at the target, which QFile::rename refuses to do. A
        // move that can't be done, such as a folder onto one that isn't empty, returns -1; that is
        // logged and not a test failure, since both indexes see the same tree anyway.
        const int done = std::rename(PosixPath::encode(from).constData(), PosixPath::encode(to).constData());
        log.append(QStringLiteral("mv %1 %2 → %3").arg(from, to).arg(done));
    }

    // Fills a folder with a few files and perhaps a sub-folder.
    void populate(const QString& folder, int depth)
    {
        // An existing folder is accepted and filled further. Each call writes up to three files,
        // and depth 2 allows at most two nested levels below the folder.
        QDir().mkpath(folder);
        for (int i = int(m_random() % 4); i > 0; --i)
            write(folder + u'/' + name("f"));
        if (depth > 0 && chance(50))
            populate(folder + u'/' + name("sub"), depth - 1);
    }

    // One random change of the tree; `log` tells what it was when a comparison fails.
    void change(QStringList& log)
    {
        const QStringList folders = entries(m_root, true);
        const QStringList files = entries(m_root, false);
        // The root comes first in the list, and dropping it here keeps the cases below from
        // deleting or moving the watched folder itself.
        const QStringList subfolders = folders.mid(1);
        const QStringList outsideFiles = entries(m_outside, false);
        const QStringList outsideFolders = entries(m_outside, true);
        const QString folder = pick(folders);
        switch (m_random() % 15) {
        case 0: { // create a file
            const QString path = in(in(m_root, folder), name("new"));
            log.append(QStringLiteral("write ") + path);
            write(path);
            break;
        }
        case 1: // delete a file
            if (!files.isEmpty()) {
                const QString path = in(m_root, pick(files));
                log.append(QStringLiteral("rm ") + path);
                QFile::remove(path);
            }
            break;
        case 2: // rename a file in its folder
            if (!files.isEmpty()) {
                const QString file = pick(files);
                // section(0, -2) cuts off the last part: "a/b/f1.pdf" gives "a/b", and a top-level
                // "f1.pdf" gives "", which in() turns into the root.
                move(in(m_root, file), in(m_root, file.section(u'/', 0, -2)) + u'/' + name("renamed"), log);
            }
            break;
        case 3: // move a file to another folder (replacing one of the same name there, if any)
            if (!files.isEmpty()) {
                const QString file = pick(files);
                move(in(m_root, file), in(in(m_root, folder), file.section(u'/', -1)), log);
            }
            break;
        case 4: // move a file out of the tree
            if (!files.isEmpty())
                move(in(m_root, pick(files)), in(m_outside, name("out") + QString::number(m_random())), log);
            break;
        case 5: // move a file into the tree
            if (!outsideFiles.isEmpty())
                move(in(m_outside, pick(outsideFiles)), in(in(m_root, folder), name("in")), log);
            break;
        case 6: // replace a file by another with the same name
            if (!files.isEmpty()) {
                // The new file is written outside and then renamed over the old one, so the path
                // stays while the file behind it becomes a different one.
                const QString replacement = in(m_outside, QStringLiteral("replacement"));
                write(replacement);
                move(replacement, in(m_root, pick(files)), log);
            }
            break;
        case 7: // change a file's content
            if (!files.isEmpty()) {
                const QString path = in(m_root, pick(files));
                log.append(QStringLiteral("append ") + path);
                write(path);
            }
            break;
        case 8: { // create a folder with content
            const QString path = in(in(m_root, folder), name("dir"));
            log.append(QStringLiteral("populate ") + path);
            populate(path, 2);
            break;
        }
        case 9: // delete a folder and everything in it
            if (!subfolders.isEmpty()) {
                const QString path = in(m_root, pick(subfolders));
                log.append(QStringLiteral("rm -r ") + path);
                QDir(path).removeRecursively();
            }
            break;
        case 10: // rename a folder
            if (!subfolders.isEmpty()) {
                const QString moved = pick(subfolders);
                move(in(m_root, moved), in(m_root, moved.section(u'/', 0, -2)) + u'/' + name("renamed"), log);
            }
            break;
        case 11: // move a folder into another one (never into itself)
            if (!subfolders.isEmpty()) {
                const QString moved = pick(subfolders);
                // The added slash makes this a test on whole path parts: with moved "a/dir1", the
                // folder "a/dir1/sub2" is ruled out but "a/dir10" is not.
                if (folder != moved && !folder.startsWith(moved + u'/'))
                    move(in(m_root, moved), in(in(m_root, folder), moved.section(u'/', -1)), log);
            }
            break;
        case 12: // move a folder out of the tree
            if (!subfolders.isEmpty())
                move(in(m_root, pick(subfolders)), in(m_outside, name("gone") + QString::number(m_random())), log);
            break;
        case 13: // move a folder into the tree
            if (!outsideFolders.isEmpty())
                move(in(m_outside, pick(outsideFolders)), in(in(m_root, folder), name("arrived")), log);
            break;
        case 14: // replace a folder by another with the same name
            if (!subfolders.isEmpty()) {
                const QString replaced = pick(subfolders);
                // The old folder has to leave first, because rename() can't replace a folder that
                // still has content. The random number keeps names outside the tree from
                // colliding.
                move(in(m_root, replaced), in(m_outside, name("old") + QString::number(m_random())), log);
                const QString replacement = in(m_outside, QStringLiteral("replacement-folder"));
                populate(replacement, 1);
                move(replacement, in(m_root, replaced), log);
            }
            break;
        }
    }

    QList<DownloadFileSnapshot> wholeTree()
    {
        const auto scanned = DownloadsFileScanner().snapshots(m_root);
        // ASSERT needs a function returning void, so a failed scan is recorded here and an empty
        // list is returned.
        EXPECT_TRUE(scanned.has_value()) << (scanned ? "" : scanned.error().description().toStdString());
        return scanned.value_or(QList<DownloadFileSnapshot>{});
    }

    test::TemporaryTree m_base;
    test::TemporaryTree m_data;
    QString m_root;
    QString m_outside;
    std::mt19937 m_random;
};

TEST_P(PartialReconciliationEquivalenceTest, PassesOverTheChangedPartEqualWholeTreePasses)
{
    for (int i = 0; i < 3; ++i)
        populate(m_root + u'/' + name("start"), 2);
    for (int i = 0; i < 2; ++i)
        populate(m_outside + u'/' + name("waiting"), 1);
    for (int i = 0; i < 6; ++i)
        write(m_root + u'/' + name("top"));

    // One starting index, copied.
    const QString wholePath = m_data.path(QStringLiteral("whole.sqlite"));
    const QString partialPath = m_data.path(QStringLiteral("partial.sqlite"));
    QSet<QString> startIds;
    {
        // The block ends before the file is copied, so the starting store is closed by then.
        Index start(wholePath);
        ASSERT_TRUE(start.store().reconcile(wholeTree(), at(1000)).has_value());
        const auto present = start.store().currentRecords();
        ASSERT_TRUE(present.has_value());
        for (const IndexedDownloadFile& row : *present)
            startIds.insert(row.id.toString(QUuid::WithoutBraces).toUpper());
    }
    ASSERT_TRUE(QFile::copy(wholePath, partialPath));
    Index whole(wholePath);
    Index partial(partialPath);

    InotifyHub hub;
    DownloadsTreeEventMonitor monitor(hub, m_root, 0.05);
    DownloadsTreeChangeSet changes;
    // Watching starts once the starting tree is indexed in both copies; from here on, every change
    // has to reach the partial index through events.
    ASSERT_TRUE(monitor.start([&](const DownloadsTreeChangeEvent& event) { changes.add(event, m_root); }).has_value());

    QStringList log;
    int partialPasses = 0;
    for (int step = 1; step <= 12; ++step) {
        // One to three changes share a pass, so events can overlap, as when a file is created in a
        // folder that is then moved away. A change that finds nothing to act on does nothing.
        for (int count = 1 + int(m_random() % 3); count > 0; --count)
            change(log);
        // Events still held back must arrive before the scope is read; otherwise the whole-tree
        // pass would see changes the partial pass was never told about.
        monitor.deliverPendingNow();
        const QDateTime observedAt = at(1000 + step * 10);

        // Nothing changes the tree between this pass and the partial one, and both get the same
        // observation time, so any difference comes from the scope.
        const auto wholeSummary = whole.store().reconcile(wholeTree(), observedAt);
        ASSERT_TRUE(wholeSummary.has_value()) << wholeSummary.error().description().toStdString();

        // Where the monitor asks for a rescan, the pass looks at the whole tree, as the reconciler's does.
        std::expected<DownloadIndexReconciliationSummary, DownloadsIndexStoreError> partialSummary;
        if (changes.requiresWholeTree()) {
            partialSummary = partial.store().reconcile(wholeTree(), observedAt);
        } else {
            const DownloadsIndexScope scope = changes.scope();
            const auto scanned = DownloadsFolderScanner().snapshots(m_root, scope);
            ASSERT_TRUE(scanned.has_value()) << scanned.error().description().toStdString();
            // None of the random changes makes a second link to a file, so the scan must not
            // report linked files.
            ASSERT_FALSE(scanned->metLinkedFiles);
            partialSummary = partial.store().reconcile(scanned->snapshots, observedAt, scope);
            ++partialPasses;
        }
        // Cleared only after the scope was used, so the next step starts with its own changes
        // alone.
        changes.clear();
        ASSERT_TRUE(partialSummary.has_value()) << partialSummary.error().description().toStdString();

        // The log covers all steps so far, because a difference may go back to an earlier change.
        SCOPED_TRACE(log.join(u'\n').toStdString());
        // A differing summary doesn't stop the step, so the contents are still compared. Differing
        // contents do stop the test, as later steps would only carry the difference on.
        EXPECT_EQ(*partialSummary, *wholeSummary) << "step " << step;
        const IndexContents expected = whole.contents(startIds);
        ASSERT_EQ(partial.contents(startIds), expected) << "step " << step;
    }
    // Rescan requests are rare: nearly every pass looks at part of the tree only.
    EXPECT_GE(partialPasses, 9);
    s_partialPasses += partialPasses;
}

// The range excludes its end: seeds 1 to 40, or at most 480 partial passes with twelve steps each.
INSTANTIATE_TEST_SUITE_P(Seeds, PartialReconciliationEquivalenceTest, ::testing::Range(1u, 41u));

} // namespace
} // namespace quorvel
