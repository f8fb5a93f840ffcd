/*
 * Collects, for each folder that successful filing records point into, the days its path can stand
 * for, and proposes the folder when exactly one day remains and the checks on disk agree. A day is
 * read from the folder name and then confirmed by building the earlier layout's path from it and
 * comparing the two. The cheap checks on text and claims come before the checks that touch the
 * folder itself. Uncertain folders are left out without an error.
 */
#include "records/LegacyArchiveFolderRecovery.h"

#include "core/ArchivePathRouter.h"
#include "core/FileSystemIdentity.h"
#include "core/QuorvelDirectoryOwnershipMarker.h"
#include "platform/PosixPath.h"

#include <QMap>
#include <QSet>
#include <QStringDecoder>

#include <sys/stat.h>

#include <algorithm>

namespace quorvel {
namespace {

// Compares with '0' to '9' because QChar::isDigit also accepts the digits of other scripts, which
// the folder names of the earlier layout do not use.
bool isAsciiDigits(QStringView text, qsizetype length)
{
    return text.size() == length &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// lstat looks at the entry itself, so a symbolic link counts as existing even when its target is
// gone.
bool itemExists(const QString& path)
{
    struct stat info
    {
    };
    return ::lstat(PosixPath::encode(path).constData(), &info) == 0;
}

// The encoded day ends in its two-digit day of the month, so 2024-05-03 gives "05" + "03" =
// "0503".
QString dayFolderName(const ArchiveDay& day)
{
    return day.monthComponent() + day.encoded().right(2);
}

// Needed for prefix tests: without the slash "/home/a/Downloads2" would count as lying inside
// "/home/a/Downloads". The root "/" stays as it is.
QString withTrailingSlash(const QString& path)
{
    return path.endsWith(u'/') ? path : path + u'/';
}

// The date marker as text only when it is valid UTF-8; anything else says nothing about the day.
std::optional<QString> utf8DateMarker(const QString& folder)
{
    const auto bytes =
        QuorvelDirectoryOwnershipMarker::read(QuorvelDirectoryOwnershipMarker::dateAttributeName, folder);
    if (!bytes)
        return std::nullopt;
    // Stateless decoding also reports a sequence cut off at the end of the bytes as an error,
    // instead of waiting for more input.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

QList<LegacyManagedFolderCandidate>
LegacyArchiveFolderRecovery::candidates(const QString& downloadsPath, const QList<OperationRecord>& operationRecords,
                                        const QList<ManagedDayFolder>& existingFolders) const
{
    const QString root = PosixPath::standardized(downloadsPath);
    const QString rootPrefix = withTrailingSlash(root);
    QSet<QString> claimedDays;
    QSet<QString> claimedPaths;
    for (const ManagedDayFolder& folder : existingFolders) {
        claimedDays.insert(folder.dateIdentifier);
        claimedPaths.insert(folder.relativePath);
    }

    // Ordered by path so the result does not depend on hashing; sorted by day below anyway.
    QMap<QString, QSet<QString>> daysByFolder;
    for (const OperationRecord& record : operationRecords) {
        if (!record.succeeded || record.destinationPath.isEmpty())
            continue;
        const QString item = PosixPath::standardized(record.destinationPath);
        // A record is evidence for its folder only while something still stands at its
        // destination.
        if (!itemExists(item))
            continue;
        // With the root "/home/a/Downloads", the item "/home/a/Downloads/05/0503/x.pdf" gives the
        // relative folder "05/0503". An item directly in the root has the root itself as holder,
        // which lacks the trailing slash and is skipped by the prefix test.
        const QString holder = item.left(std::max<qsizetype>(item.lastIndexOf(u'/'), 0));
        if (!holder.startsWith(rootPrefix))
            continue;
        const QString relative = holder.mid(rootPrefix.size());
        if (!ManagedDayFolder::isValidRelativePath(relative))
            continue;
        if (const auto day = legacySourceDay(relative, record.performedAt))
            daysByFolder[relative].insert(day->encoded());
    }

    QList<LegacyManagedFolderCandidate> proposals;
    for (auto entry = daysByFolder.cbegin(); entry != daysByFolder.cend(); ++entry) {
        if (entry.value().size() != 1)
            continue; // the records disagree on the day
        const QString day = *entry.value().cbegin();
        if (claimedDays.contains(day) || claimedPaths.contains(entry.key()))
            continue;
        const auto folder = safeLegacyFolder(root, entry.key());
        if (!folder)
            continue;
        const auto identity = FileSystemIdentity::identifier(*folder, true, false);
        if (!identity)
            continue;
        // A missing or undecodable marker does not count against the folder; a marker that names
        // another day does.
        if (const auto marker = utf8DateMarker(*folder); marker && *marker != day)
            continue;
        proposals.append({day, entry.key(), *identity});
    }
    // Being stable, the sort leaves two folders of one day, such as "05/0503" and "0503", in the
    // path order of the map.
    std::stable_sort(proposals.begin(), proposals.end(),
                     [](const auto& a, const auto& b) { return a.dateIdentifier < b.dateIdentifier; });
    return proposals;
}

std::optional<ArchiveDay> LegacyArchiveFolderRecovery::legacySourceDay(const QString& relativePath,
                                                                       const QDateTime& performedAt) const
{
    const QStringList components = relativePath.split(u'/', Qt::SkipEmptyParts);
    const ArchiveDay filed = ArchiveDay::fromDate(performedAt, m_calendar);
    QString name;
    // Paths without a year take the year of the filing day, because legacyRelativePath leaves the
    // year out only when both years are equal.
    qint64 year = filed.year;
    switch (components.size()) {
    case 1:
        name = components[0];
        break;
    case 2:
        // The month folder has to repeat the first two digits of the day folder: "05/0503" fits,
        // "06/0503" does not.
        if (!isAsciiDigits(components[0], 2) || !components[1].startsWith(components[0]))
            return std::nullopt;
        name = components[1];
        break;
    case 3: {
        if (!isAsciiDigits(components[0], 4) || !isAsciiDigits(components[1], 2) ||
            !components[2].startsWith(components[1]))
            return std::nullopt;
        bool readable = false;
        year = components[0].toLongLong(&readable, 10);
        if (!readable)
            return std::nullopt;
        name = components[2];
        break;
    }
    default:
        return std::nullopt;
    }
    // Splitting dropped empty parts, so "05//0503" gets this far; comparing the rebuilt path with
    // the whole text turns it away.
    const auto day = monthDay(name, year);
    // Exact: only where filing on the record's own day would have produced this very path.
    if (!day || legacyRelativePath(*day, filed) != relativePath)
        return std::nullopt;
    return day;
}

std::optional<ArchiveDay> LegacyArchiveFolderRecovery::monthDay(const QString& text, qint64 year)
{
    // Checking for digits first keeps signs and spaces, which toLongLong would accept, out of the
    // conversions below.
    if (!isAsciiDigits(text, 4))
        return std::nullopt;
    const qint64 month = text.left(2).toLongLong();
    const qint64 day = text.right(2).toLongLong();
    if (!ArchiveDay::isValid(year, month, day))
        return std::nullopt;
    return ArchiveDay{year, month, day};
}

QString LegacyArchiveFolderRecovery::legacyRelativePath(const ArchiveDay& day, const ArchiveDay& reference) const
{
    const QString dayName = dayFolderName(day);
    // The year is compared before the distance: 2023-12-31 filed on 2024-01-01 goes to
    // "2023/12/1231", although the days are neighbours. Within one year, a distance equal to
    // recentDayDistance still gives the short form.
    if (day.year != reference.year)
        return day.yearComponent() + u'/' + day.monthComponent() + u'/' + dayName;
    if (ArchivePathRouter(m_calendar).naturalDayDistance(day, reference) > ArchivePathRouter::recentDayDistance)
        return day.monthComponent() + u'/' + dayName;
    return dayName;
}

std::optional<QString> LegacyArchiveFolderRecovery::safeLegacyFolder(const QString& root, const QString& relativePath)
{
    const QStringList components = relativePath.split(u'/', Qt::SkipEmptyParts);
    if (components.isEmpty())
        return std::nullopt;
    const QString standardRoot = PosixPath::standardized(root);
    QString path = standardRoot;
    for (const QString& component : components) {
        path = PosixPath::appending(path, component);
        struct stat info
        {
        };
        if (::lstat(PosixPath::encode(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
            return std::nullopt; // missing, not a folder, or a symbolic link
    }
    // The walk above covers the parts below the root, but the root may itself be reached through a
    // link. Both sides are therefore resolved before they are compared; the path returned is the
    // unresolved one.
    const QString resolvedRoot = PosixPath::resolvingSymlinks(standardRoot);
    if (!PosixPath::resolvingSymlinks(path).startsWith(withTrailingSlash(resolvedRoot)))
        return std::nullopt;
    return PosixPath::standardized(path);
}

} // namespace quorvel
