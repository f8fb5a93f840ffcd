#pragma once

#include "core/HeldAdvisoryFileLock.h"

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
    // Creates the folders of `relativePath` below `root` that are missing, one level at a time and
    // never through a symbolic link, so nothing can be created outside the root; existing folders are
    // not an error.
    std::function<std::expected<void, QString>(const QString& root, const QString& relativePath)> createDirectory;
    // Moves without ever replacing the destination.
    std::function<std::expected<void, QString>(const QString&, const QString&)> moveItem;
    // Removes the empty folder at `relativePath` below `root`, reached without following a symbolic
    // link; a file or a non-empty folder makes it fail.
    std::function<std::expected<void, QString>(const QString& root, const QString& relativePath)> removeItem;
    // Writes the ownership marker of a folder the engine created: the date marker when a day
    // identifier is given, the container marker otherwise.
    std::function<std::expected<void, QString>(const QString& folder, const std::optional<QString>& dateIdentifier)>
        markFolder;
    // Names of the direct children, hidden ones included.
    std::function<std::expected<QStringList, QString>(const QString&)> directoryContents;
    std::function<std::optional<QString>(const QString&)> directoryIdentity;
    std::function<std::optional<QString>(const QString&)> itemIdentity;
    std::function<std::optional<QString>(const QString&)> pathEntryIdentity;
    // Longest entry name in bytes that the folder's file system accepts.
    std::function<int(const QString& folder)> maximumNameBytes;
    // The exclusive advisory lock a plain file is held under while it is moved.
    std::function<std::optional<HeldAdvisoryFileLock>(const QString&)> lockFile;
    // Makes the folder's entries durable (after an item was moved into it).
    std::function<std::expected<void, QString>(const QString& folder)> syncFolder;

    [[nodiscard]] static ArchiveFileOperations live();
};

} // namespace quorvel
