/*
 * Searches the text of a mount table for one mount, by ID or by device number. Both lookups turn
 * their key into text and hand findEntry a predicate on the split fields; findEntry returns the
 * first matching line's type and source. The table is passed in, so a lookup works on whatever
 * text the caller holds.
 */
#include "platform/MountInfo.h"

#include <QFile>
#include <QList>

#include <sys/sysmacros.h>

namespace quorvel::MountInfo {
namespace {

// Fields before the optional ones; the separator "-" can only follow them.
constexpr qsizetype fixedFieldCount = 6;
constexpr qsizetype deviceField = 2;

// Splits at every single space, so two spaces in a row give an empty field and positions stay
// true; an empty line gives one empty field.
QList<QByteArrayView> fieldsOf(QByteArrayView line)
{
    QList<QByteArrayView> fields;
    while (true) {
        const qsizetype space = line.indexOf(' ');
        if (space < 0) {
            fields.append(line);
            return fields;
        }
        fields.append(line.first(space));
        line = line.sliced(space + 1);
    }
}

template <typename Matches>
std::expected<MountInfoEntry, MountInfoMiss> findEntry(QByteArrayView table, Matches matches)
{
    while (!table.isEmpty()) {
        const qsizetype end = table.indexOf('\n');
        const QByteArrayView line = end < 0 ? table : table.first(end);
        // A last line without a newline leaves an empty view, which ends the loop.
        table = end < 0 ? QByteArrayView() : table.sliced(end + 1);

        const QList<QByteArrayView> fields = fieldsOf(line);
        // The ID and the device come first; a short line that names the mount is still its line.
        if (fields.size() <= deviceField || !matches(fields))
            continue;
        // With no optional fields "-" is at index 6, type at 7 and source at 8; one optional field
        // such as "shared:1" shifts each by one.
        const qsizetype separator = fields.indexOf(QByteArrayView("-"), fixedFieldCount);
        if (fields.size() <= fixedFieldCount || separator < 0 || separator + 2 >= fields.size())
            return std::unexpected(MountInfoMiss::notUnderstood);
        // The fields are views into the table, so the entry takes its own copies.
        return MountInfoEntry{fields[separator + 1].toByteArray(), fields[separator + 2].toByteArray()};
    }
    return std::unexpected(MountInfoMiss::notListed);
}

} // namespace

std::expected<MountInfoEntry, MountInfoMiss> entryForMount(QByteArrayView table, quint64 mountId)
{
    const QByteArray wanted = QByteArray::number(mountId);
    return findEntry(table, [&](const QList<QByteArrayView>& fields) { return fields[0] == wanted; });
}

std::expected<MountInfoEntry, MountInfoMiss> entryForDevice(QByteArrayView table, dev_t device)
{
    // Major 8 and minor 1 give "8:1".
    const QByteArray wanted = QByteArray::number(major(device)) + ':' + QByteArray::number(minor(device));
    return findEntry(table, [&](const QList<QByteArrayView>& fields) { return fields[deviceField] == wanted; });
}

QByteArray read()
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    return table.readAll();
}

} // namespace quorvel::MountInfo
