#pragma once

#include "platform/FileTimestamp.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quorvel {

// What the system saw of one listed item at one moment. Two snapshots are equal when every field
// is (absent equals absent); the pipeline compares them to notice changes.
struct TopLevelFileSnapshot
{
    QString url;      // the item's path as listed (not standardised)
    QString identity; // file-system identity, or the standardised path when none can be formed
    QString fileName;
    bool isHidden = false; // no hidden flag on Linux: the name begins with "."
    bool isDirectory = false;
    bool isPackage = false; // nothing is a package on Linux
    bool isRegularFile = false;
    bool isSymbolicLink = false;
    std::optional<quint64> size;
    std::optional<QDateTime> creationDate;              // statx birth time where the file system reports it
    std::optional<QDateTime> modificationDate;          // to the millisecond, as records store it
    std::optional<FileTimestamp> modificationTimestamp; // the same time to the nanosecond, for change checks
    // Stamped by the kernel at every change of contents or attributes, a rename or a new link included.
    std::optional<FileTimestamp> statusChangeTimestamp;
    std::optional<QDateTime> addedToDirectoryDate; // not reported on Linux; the only mutable field
    // Tells this file from a later one given the same inode after it was freed: the birth time where
    // the file system keeps one, else the change time when the snapshot was taken.
    std::optional<FileTimestamp> incarnation;

    friend bool operator==(const TopLevelFileSnapshot&, const TopLevelFileSnapshot&) = default;
};

// The same file, not merely the same identity text: an identity names an inode, which the file
// system hands to a new file once the old one is deleted. Without an incarnation on either side only
// the identity can be compared.
[[nodiscard]] inline bool isSameFile(const QString& identity, const std::optional<FileTimestamp>& incarnation,
                                     const TopLevelFileSnapshot& file)
{
    return identity == file.identity && (!incarnation || !file.incarnation || *incarnation == *file.incarnation);
}

} // namespace quorvel
