/*
 * Builds a home folder from a seed and later judges what the runs made of it. Generation writes
 * files with unique contents, remembers where each belongs, and records the identities of the
 * folders present at the end. The check walks the tree afterwards and looks files up by content,
 * so renaming on a name clash does not hide them. The paths, the day and the kind of seed follow
 * from the constructor alone, which lets a child process rebuild them; the expectations exist only
 * in the object that called generate(), so check() must be called on that one.
 */
#include "CrashScenario.h"

#include "core/ArchivePathRouter.h"
#include "core/FileSystemIdentity.h"
#include "core/QuorvelDirectoryOwnershipMarker.h"
#include "records/HistoryStore.h"
#include "records/LocalMetadataStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>

#include <random>

namespace quorvel::crash {
namespace {

// A folder still bearing this prefix when check() walks the tree is reported even if it carries a
// marker.
const QString newFolderPrefix = QStringLiteral(".quorvel-new-");

ArchiveDay dayOf(QDate date)
{
    return ArchiveDay{date.year(), date.month(), date.day()};
}

// Stops the process on a failed write, because a tree with a file missing would later be reported
// as a loss.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

// An unreadable file yields empty content. No generated file is empty, so check() then finds no
// match and counts the expected file as lost.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Folders below `root` along `relativePath`: containers marked as containers, the last one for `day`.
void makeMarkedChain(const QString& root, const QString& relativePath, const std::optional<QString>& day)
{
    // For the relative path "a/b/c", the folders a and a/b become containers and a/b/c gets the
    // day's marker.
    QString path = root;
    const QStringList components = relativePath.split(u'/');
    for (qsizetype index = 0; index < components.size(); ++index) {
        path += u'/' + components[index];
        QDir().mkpath(path);
        const bool last = index == components.size() - 1;
        if (!last)
            static_cast<void>(QuorvelDirectoryOwnershipMarker::markContainer(path));
        else if (day)
            static_cast<void>(QuorvelDirectoryOwnershipMarker::mark(path, *day));
    }
}

} // namespace

CrashScenario::CrashScenario(const QString& workFolder, quint64 seed) : m_workFolder(workFolder), m_seed(seed)
{
    // Days around a month's end and around a year's end.
    static const QDate todays[] = {QDate(2024, 6, 20), QDate(2024, 7, 2), QDate(2025, 1, 3), QDate(2024, 12, 31)};
    // Seed 6 gives index 2, hence 3 January 2025. The choice uses no random state, so parent and
    // child agree on the day.
    m_today = dayOf(todays[seed % std::size(todays)]);
}

void CrashScenario::generate()
{
    for (const char* folder : {"config", "data", "stores", "Downloads"})
        QDir().mkpath(home() + u'/' + QLatin1String(folder));
    // Qt resolves the Downloads location from this file, so it has to name the scenario's folder.
    writeFile(home() + QStringLiteral("/config/user-dirs.dirs"),
              "XDG_DOWNLOAD_DIR=\"" + QFile::encodeName(downloads()) + "\"\n");
    auto store = LocalMetadataStore::open(metadataPath());
    if (!store)
        qFatal("cannot open the metadata store");
    if (isFilingSeed())
        generateFiling(*store);
    else
        generateMigration(*store);
    if (!isFilingSeed())
        addFile(QStringLiteral("loose.txt"), std::nullopt);

    // Must come last, after all folders exist: check() excuses an unmarked folder only if its
    // identity is in this set. Identities are kept instead of paths because a folder that is moved
    // whole changes its path.
    QDirIterator folders(downloads(), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                         QDirIterator::Subdirectories);
    while (folders.hasNext()) {
        if (const auto identity = FileSystemIdentity::identifier(folders.next(), true, false))
            m_originalFolders.insert(*identity);
    }
}

// The running number makes the content unique within a seed, for instance "seed 7 file 1", and
// that content is the key in m_files. The path must not have been used before: a second call would
// overwrite the first file, whose content would then count as lost.
void CrashScenario::addFile(const QString& relativePath, const std::optional<QString>& routedFolder)
{
    const QByteArray content = "seed " + QByteArray::number(m_seed) + " file " + QByteArray::number(++m_fileNumber);
    writeFile(downloads() + u'/' + relativePath, content);
    m_files.insert(content, ExpectedFile{relativePath, routedFolder});
}

void CrashScenario::generateFiling(LocalMetadataStore& store)
{
    // New downloads at the top level, filed into today's folder, which may already hold clashing
    // names, may exist marked without a record (a filing cut short before its record), or not yet.
    std::mt19937_64 random(m_seed * 0x9e3779b97f4a7c15ULL + 1);
    // The temporary writes its value out when it is destroyed at the end of this statement, so a
    // child finds it in the file.
    QSettings(settingsPath(), QSettings::IniFormat).setValue(QStringLiteral("Quorvel.OnboardingCompleted"), true);
    const QString todayFolder = ArchivePathRouter().route(m_today, m_today).relativePath();
    // 0 gives a folder that is marked and recorded, 1 one that is marked only, and 2 none at all.
    const quint64 existing = random() % 3;
    if (existing < 2) {
        makeMarkedChain(downloads(), todayFolder, m_today.encoded());
        addFile(todayFolder + QStringLiteral("/a.txt"), todayFolder);
        if (existing == 0) {
            const auto identity = FileSystemIdentity::identifier(downloads() + u'/' + todayFolder, true, false);
            if (!store.upsertManagedFolder(ManagedDayFolder(m_today.encoded(), todayFolder, identity)))
                qFatal("cannot record a managed folder");
        }
    }
    static const QString names[] = {QStringLiteral("a.txt"), QStringLiteral("b.pdf"), QStringLiteral("a (1).txt"),
                                    QStringLiteral("photo.jpg"), QStringLiteral("notes")};
    // Between one and five names, taken from the front of the list. The first is a.txt, so
    // whenever today's folder already exists the seed has a clash with the a.txt inside it.
    const int count = 1 + int(random() % std::size(names));
    for (int index = 0; index < count; ++index)
        addFile(names[index], todayFolder);
}

void CrashScenario::generateMigration(LocalMetadataStore& storeReference)
{
    LocalMetadataStore* store = &storeReference;
    std::mt19937_64 random(m_seed * 0x9e3779b97f4a7c15ULL + 1);
    const auto pick = [&random](quint64 count) { return random() % count; };

    const ArchivePathRouter router;
    const QDate today = m_today.date();
    static const QString names[] = {QStringLiteral("a.txt"), QStringLiteral("b.pdf"), QStringLiteral("sub/c.txt"),
                                    QStringLiteral("photo (1).jpg")};

    QSet<QString> days;
    // Two to four draws. A day drawn twice is skipped, so fewer folders may result.
    const int dayCount = 2 + int(pick(3));
    for (int index = 0; index < dayCount; ++index) {
        // The draw of 0 to 69 puts the day between 1 and 70 days before today.
        const ArchiveDay day = dayOf(today.addDays(-1 - qint64(pick(70))));
        if (days.contains(day.encoded()))
            continue;
        days.insert(day.encoded());
        const ArchiveDay earlier = dayOf(day.date().addDays(pick(2) == 0 ? 0 : 20));
        // The same day is routed from two viewpoints. The old path is where the folder is created
        // and recorded, the new path is where the migration has to bring its files.
        const QString oldPath = router.route(day, earlier).relativePath();
        const QString newPath = router.route(day, m_today).relativePath();

        makeMarkedChain(downloads(), oldPath, day.encoded());
        const int fileCount = 1 + int(pick(3));
        // At most three files over four names, so no name repeats within a folder and no file
        // overwrites another.
        for (int file = 0; file < fileCount; ++file)
            addFile(oldPath + u'/' + names[(index + file) % std::size(names)], newPath);
        const auto identity = FileSystemIdentity::identifier(downloads() + u'/' + oldPath, true, false);
        if (!store->upsertManagedFolder(ManagedDayFolder(day.encoded(), oldPath, identity)))
            qFatal("cannot record a managed folder");

        // A folder already at its place has nothing to clash with, and its files count as routed
        // from the start.
        if (newPath == oldPath)
            continue;
        // Of the eight values, 0 to 3 place the same day's folder at the destination, 0 and 1 also
        // with a clash inside a subfolder, 4 places a user's folder there, and 5 to 7 leave it
        // free.
        const quint64 target = pick(8);
        if (target < 4) {
            // The same day's folder already at the new place, with clashing names.
            makeMarkedChain(downloads(), newPath, day.encoded());
            addFile(newPath + QStringLiteral("/a.txt"), newPath);
            if (target < 2)
                addFile(newPath + QStringLiteral("/sub/c.txt"), newPath);
        } else if (target == 4) {
            // A user's folder of that name: nothing may move into it.
            QDir().mkpath(downloads() + u'/' + newPath);
            // The folder stays unmarked. generate() records its identity later, so check() does
            // not report it as an unmarked folder.
            m_userFolderInTheWay = true;
            addFile(newPath + QStringLiteral("/mine.txt"), std::nullopt);
        }
    }

    if (pick(3) == 0) {
        // A day folder of the earlier layout ("MMDD") that an old filing record points into.
        const ArchiveDay day = dayOf(today.addDays(-1 - qint64(pick(10))));
        if (!days.contains(day.encoded())) {
            // A day encoded as 2024-06-19 gives "0619".
            const QString folder = day.encoded().mid(5, 2) + day.encoded().mid(8, 2);
            addFile(folder + QStringLiteral("/old.zip"), router.route(day, m_today).relativePath());
            // Neither a marker nor a managed folder entry is written for this folder, so in the
            // generated home this record is what ties it to its day.
            const OperationRecord record(
                QUuid::createUuid(), QStringLiteral("old.zip"), downloads() + QStringLiteral("/old.zip"),
                downloads() + u'/' + folder + QStringLiteral("/old.zip"), day.date().startOfDay().addSecs(3600), true,
                std::nullopt, std::nullopt, HistoryOperationTrigger::automaticDownload, HistoryOperationKind::fileMove);
            if (!store->appendOperationRecord(record))
                qFatal("cannot record an operation");
        }
    }
}

// Judges folders while walking the tree, then goes through the expected files. A lost or
// duplicated file is counted once and skips the place and record checks, which need a single path.
CrashScenario::Findings CrashScenario::check() const
{
    Findings findings;
    findings.metadataLoads = LocalMetadataStore::open(metadataPath()).has_value();
    if (!findings.metadataLoads)
        findings.details << QStringLiteral("the metadata file does not load");
    // A missing key reads as an empty string and so counts as not blocked.
    findings.blocked =
        QSettings(settingsPath(), QSettings::IniFormat).value(QStringLiteral("Quorvel.IsPaused")).toString() ==
        QStringLiteral("true");

    QHash<QByteArray, QStringList> found;
    const QDir root(downloads());
    // Hidden entries are included because leftover folders with the new-folder prefix start with a
    // dot.
    QDirIterator entries(downloads(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        const QFileInfo info = entries.fileInfo();
        const QString relative = root.relativeFilePath(path);
        if (info.isDir() && !info.isSymLink()) {
            const bool marked = QuorvelDirectoryOwnershipMarker::dateIdentifier(path).has_value() ||
                                QuorvelDirectoryOwnershipMarker::isManagedContainer(path);
            if (info.fileName().startsWith(newFolderPrefix) ||
                (!marked &&
                 !m_originalFolders.contains(FileSystemIdentity::identifier(path, true, false).value_or(QString())))) {
                ++findings.unmarkedFolders;
                findings.details << QStringLiteral("unmarked or abandoned folder ") + relative;
            }
        } else if (info.isFile()) {
            found[readFile(path)].append(relative);
        }
    }
    QStringList recordProblems;
    const QHash<QString, int> recorded = isFilingSeed() ? recordedDestinations(recordProblems) : QHash<QString, int>();
    findings.misrecorded += int(recordProblems.size());
    findings.details << recordProblems;
    for (auto expected = m_files.cbegin(); expected != m_files.cend(); ++expected) {
        ++findings.files;
        const ExpectedFile& file = expected.value();
        const QStringList paths = found.value(expected.key());
        if (paths.isEmpty()) {
            ++findings.lost;
            findings.details << QStringLiteral("lost ") + file.originalPath;
            continue;
        }
        if (paths.size() > 1) {
            ++findings.duplicated;
            findings.details << QStringLiteral("duplicated ") + file.originalPath + QStringLiteral(" at ") +
                                    paths.join(QStringLiteral(", "));
            continue;
        }
        const QString& path = paths.first();
        // The slash keeps a folder "x/1" from matching a file in "x/10". The file may have any
        // name below the folder, since a clash can rename it.
        const bool routed = file.routedFolder && path.startsWith(*file.routedFolder + u'/');
        const bool untouched = path == file.originalPath;
        // Without a blocking pause every managed folder must have reached its place.
        const bool stillDue = file.routedFolder && !file.originalPath.startsWith(*file.routedFolder + u'/');
        // A routed file passes. One still at its original path passes if it had no move due or if
        // the runs ended blocked. A file without a routed folder, such as mine.txt, passes only at
        // its original path, blocked or not.
        if (!routed && !(untouched && (findings.blocked || !stillDue))) {
            ++findings.misplaced;
            findings.details << QStringLiteral("misplaced ") + file.originalPath + QStringLiteral(" at ") + path;
        }
        // A filed download has exactly one record of its move, however the runs were cut short.
        const int records = recorded.value(downloads() + u'/' + path);
        // An untouched file is exempt: the a.txt that generateFiling() put straight into today's
        // folder was never filed and has no record.
        if (isFilingSeed() && !untouched && records != 1) {
            ++findings.misrecorded;
            findings.details << QStringLiteral("%1 records of filing ").arg(records) + file.originalPath +
                                    QStringLiteral(" to ") + path;
        }
    }
    return findings;
}

QHash<QString, int> CrashScenario::recordedDestinations(QStringList& problems) const
{
    QHash<QString, int> destinations;
    // A history file that does not exist means no records, not a problem. The caller then reports
    // the filed files as having none.
    if (!QFileInfo::exists(historyPath()))
        return destinations;
    auto store = HistoryStore::openReadOnly(historyPath());
    if (!store) {
        problems << QStringLiteral("the history does not open: ") + store.error().description();
        return destinations;
    }
    // An empty cursor asks for the first page, and a page without a next cursor is the last one.
    std::optional<HistoryCursor> cursor;
    do {
        const auto page = store->pageRecords(HistoryFilter{}, cursor, HistoryStore::maximumPageSize);
        if (!page) {
            problems << QStringLiteral("the history does not read: ") + page.error().description();
            return destinations;
        }
        for (const OperationRecord& record : page->records)
            if (record.succeeded && record.operationKind == HistoryOperationKind::fileMove)
                ++destinations[record.destinationPath];
        cursor = page->nextCursor;
    } while (cursor);
    return destinations;
}

// Covers names, contents and the metadata file. The history database is not part of it, so a run
// that altered only that would count as settled.
QByteArray CrashScenario::digest() const
{
    QStringList lines;
    const QDir root(downloads());
    QDirIterator entries(downloads(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        const QFileInfo info = entries.fileInfo();
        // The trailing slash tells a folder from an empty file of the same name, as both are
        // hashed as empty content.
        lines << root.relativeFilePath(path) + (info.isDir() ? QStringLiteral("/") : QString()) +
                     QString::fromLatin1(QCryptographicHash::hash(info.isFile() ? readFile(path) : QByteArray(),
                                                                  QCryptographicHash::Sha1)
                                             .toHex());
    }
    // The iterator promises no order, so without sorting an unchanged tree could give two
    // different digests.
    lines.sort();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(lines.join(u'\n').toUtf8());
    hash.addData(readFile(metadataPath()));
    return hash.result();
}

} // namespace quorvel::crash
