/*
 * Marks folders through extended attributes and recognises them again later. Containers carry a
 * fixed one-byte value and day folders carry their identifier as text, under separate names. Both
 * kinds go through the same write and read pair, so the marker value is the only thing that
 * differs.
 */
#include "core/QuorvelDirectoryOwnershipMarker.h"

#include "platform/PosixFileSystem.h"

#include <QStringDecoder>

namespace quorvel::QuorvelDirectoryOwnershipMarker {

std::expected<void, int> write(const QByteArray& data, const char* name, const QString& path)
{
    return PosixFileSystem::setExtendedAttribute(path, QByteArray(name), data);
}

std::optional<QByteArray> read(const char* name, const QString& path)
{
    return PosixFileSystem::extendedAttribute(path, QByteArray(name));
}

std::expected<void, int> mark(const QString& path, const QString& dateIdentifier)
{
    return write(dateIdentifier.toUtf8(), dateAttributeName, path);
}

std::expected<void, int> markContainer(const QString& path)
{
    return write(QByteArray(1, '\x01'), containerAttributeName, path);
}

bool isManagedContainer(const QString& path)
{
    const auto value = read(containerAttributeName, path);
    return value && *value == QByteArray(1, '\x01');
}

std::optional<QString> dateIdentifier(const QString& path)
{
    const auto value = read(dateAttributeName, path);
    if (!value)
        return std::nullopt;
    // Stateless makes a sequence cut off at the end an error instead of input awaiting more.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(*value);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace quorvel::QuorvelDirectoryOwnershipMarker
