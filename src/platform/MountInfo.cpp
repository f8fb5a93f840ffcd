#include "platform/MountInfo.h"

#include <QFile>
#include <QList>

#include <sys/sysmacros.h>

namespace quorvel::MountInfo {
namespace {

// Fields before the optional ones; the separator "-" can only follow them.
constexpr qsizetype fixedFieldCount = 6;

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

template <typename Matches> std::optional<MountInfoEntry> findEntry(QByteArrayView table, Matches matches)
{
    while (!table.isEmpty()) {
        const qsizetype end = table.indexOf('\n');
        const QByteArrayView line = end < 0 ? table : table.first(end);
        table = end < 0 ? QByteArrayView() : table.sliced(end + 1);

        const QList<QByteArrayView> fields = fieldsOf(line);
        if (fields.size() <= fixedFieldCount || !matches(fields))
            continue;
        const qsizetype separator = fields.indexOf(QByteArrayView("-"), fixedFieldCount);
        if (separator < 0 || separator + 2 >= fields.size())
            return std::nullopt; // the mount's line is there but not understood
        return MountInfoEntry{fields[separator + 1].toByteArray(), fields[separator + 2].toByteArray()};
    }
    return std::nullopt;
}

} // namespace

std::optional<MountInfoEntry> entryForMount(QByteArrayView table, quint64 mountId)
{
    const QByteArray wanted = QByteArray::number(mountId);
    return findEntry(table, [&](const QList<QByteArrayView>& fields) { return fields[0] == wanted; });
}

std::optional<MountInfoEntry> entryForDevice(QByteArrayView table, dev_t device)
{
    const QByteArray wanted = QByteArray::number(major(device)) + ':' + QByteArray::number(minor(device));
    return findEntry(table, [&](const QList<QByteArrayView>& fields) { return fields[2] == wanted; });
}

QByteArray read()
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    return table.readAll();
}

} // namespace quorvel::MountInfo
