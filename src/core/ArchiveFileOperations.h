#pragma once

#include <QString>
#include <QStringList>

#include <expected>
#include <functional>
#include <optional>

namespace quorvel {

// Every file-system access of the engine, injectable so tests can interpose between its checks.
// Failures carry the platform's description.
struct ArchiveFileOperations
{
    // An entry exists at the path; a dangling symbolic link counts, so it is never chosen as a free name.
    std::function<bool(const QString&)> fileExists;
    // A directory and not a symbolic link.
    std::function<bool(const QString&)> isDirectory;
    // Creates the directory and missing parents; an existing directory is not an error.
    std::function<std::expected<void, QString>(const QString&)> createDirectory;
    // Moves without ever replacing the destination.
    std::function<std::expected<void, QString>(const QString&, const QString&)> moveItem;
    // Removes an empty directory; a file or a non-empty directory makes it fail.
    std::function<std::expected<void, QString>(const QString&)> removeItem;
    // Names of the direct children, hidden ones included.
    std::function<std::expected<QStringList, QString>(const QString&)> directoryContents;
    std::function<std::optional<QString>(const QString&)> directoryIdentity;
    std::function<std::optional<QString>(const QString&)> itemIdentity;
    std::function<std::optional<QString>(const QString&)> pathEntryIdentity;

    [[nodiscard]] static ArchiveFileOperations live();
};

} // namespace quorvel
