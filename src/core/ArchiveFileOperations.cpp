/*
 * Builds the set of callables through which the engine reaches the real file system. Queries go
 * straight to lstat or to the identity and name limit helpers, while folder creation, removal and
 * moves go through platform helpers whose errors become text here. The callables capture nothing,
 * so they share no state and can be called in any order.
 */
#include "core/ArchiveFileOperations.h"

#include "core/FileSystemIdentity.h"
#include "core/QuorvelDirectoryOwnershipMarker.h"
#include "platform/DirectoryStream.h"
#include "platform/DurableFile.h"
#include "platform/PosixDirectoryChain.h"
#include "platform/PosixFileSystem.h"
#include "platform/PosixNameLimit.h"
#include "platform/PosixPath.h"
#include "platform/UniqueFd.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace quorvel {
namespace {

QString failure(int error, const QString& path)
{
    return PosixFileSystem::errorDescription(error) + QStringLiteral("：") + path;
}

// Names the path of the level at which the walk down the chain stopped, which may lie above the
// folder asked for.
QString failure(const PosixDirectoryChain::StepFailure& step)
{
    return failure(step.error, step.path);
}

std::expected<QStringList, QString> listDirectory(const QString& path)
{
    // O_DIRECTORY makes the open fail for anything but a directory, so a plain file is reported as
    // an error and not as an empty list.
    UniqueFd descriptor(::open(PosixPath::encode(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!descriptor)
        return std::unexpected(failure(errno, path));
    const DirectoryStream directory = openDirectoryStream(descriptor);
    if (!directory)
        return std::unexpected(failure(errno, path));
    QStringList names;
    // readdir returns null both at the end and on failure, and leaves errno alone at the end, so
    // errno must be zero before each call to tell them apart.
    errno = 0;
    while (const dirent* entry = ::readdir(directory.get())) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(QFile::decodeName(name));
        // Decoding or appending the name may have changed errno, which would make a normal end
        // look like a read error.
        errno = 0;
    }
    if (errno != 0)
        return std::unexpected(failure(errno, path));
    return names;
}

} // namespace

ArchiveFileOperations ArchiveFileOperations::live()
{
    ArchiveFileOperations operations;
    operations.fileExists = [](const QString& path) {
        struct stat info
        {
        };
        return ::lstat(PosixPath::encode(path).constData(), &info) == 0;
    };
    operations.isDirectory = [](const QString& path) {
        struct stat info
        {
        };
        // lstat describes a link itself, so S_ISDIR is false for a link that points to a
        // directory.
        return ::lstat(PosixPath::encode(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
    };
    operations.createDirectory = [](const QString& root, const QString& relativePath) -> std::expected<void, QString> {
        // The helper takes one name per level: "a/b" becomes "a" and "b", created in that order
        // below the root.
        if (auto created = PosixDirectoryChain::createBelow(root, relativePath.split(u'/')); !created)
            return std::unexpected(failure(created.error()));
        return {};
    };
    operations.moveItem = [](const QString& from, const QString& to) -> std::expected<void, QString> {
        // The text names the destination, even when the cause lies with the source.
        if (auto moved = PosixFileSystem::renameNoReplace(from, to); !moved)
            return std::unexpected(failure(moved.error(), to));
        return {};
    };
    operations.removeItem = [](const QString& root, const QString& relativePath) -> std::expected<void, QString> {
        // rmdir only: whatever replaced the folder since it was found empty is left alone.
        if (auto removed = PosixDirectoryChain::removeEmptyBelow(root, relativePath.split(u'/')); !removed)
            return std::unexpected(failure(removed.error()));
        return {};
    };
    operations.markFolder = [](const QString& folder,
                               const std::optional<QString>& dateIdentifier) -> std::expected<void, QString> {
        const auto marked = dateIdentifier ? QuorvelDirectoryOwnershipMarker::mark(folder, *dateIdentifier)
                                           : QuorvelDirectoryOwnershipMarker::markContainer(folder);
        if (!marked)
            return std::unexpected(PosixFileSystem::errorDescription(marked.error()));
        return {};
    };
    operations.directoryContents = listDirectory;
    operations.directoryIdentity = [](const QString& path) {
        // This and the next two identity callables differ only in the two flags they pass; callers
        // should compare values obtained through the same callable.
        return FileSystemIdentity::identifier(path, true, false);
    };
    operations.itemIdentity = [](const QString& path) { return FileSystemIdentity::identifier(path, false, false); };
    operations.pathEntryIdentity = [](const QString& path) {
        return FileSystemIdentity::identifier(path, false, true);
    };
    operations.maximumNameBytes = [](const QString& folder) {
        // A folder whose limit cannot be determined gets the platform constant NAME_MAX, so
        // callers always receive a number.
        return PosixNameLimit::maximumNameBytes(folder).value_or(NAME_MAX);
    };
    operations.lockFile = HeldAdvisoryFileLock::acquire;
    operations.syncFolder = [](const QString& folder) -> std::expected<void, QString> {
        if (auto synced = DurableFile::syncFolder(folder); !synced)
            return std::unexpected(synced.error().description());
        return {};
    };
    return operations;
}

} // namespace quorvel
