#include "core/ArchiveFileOperations.h"

#include "core/FileSystemIdentity.h"
#include "platform/DirectoryStream.h"
#include "platform/PosixFileSystem.h"
#include "platform/PosixPath.h"
#include "platform/UniqueFd.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quorvel {
namespace {

QString failure(int error, const QString& path)
{
    return PosixFileSystem::errorDescription(error) + QStringLiteral("：") + path;
}

std::expected<void, QString> createDirectoryWithParents(const QString& path)
{
    const QString standard = PosixPath::standardized(path);
    QString current;
    for (const QString& piece : PosixPath::components(standard)) {
        current += u'/' + piece;
        const QByteArray encoded = PosixPath::encode(current);
        if (::mkdir(encoded.constData(), 0777) == 0)
            continue;
        const int error = errno;
        struct stat info
        {
        };
        if (error == EEXIST && ::stat(encoded.constData(), &info) == 0 && S_ISDIR(info.st_mode))
            continue;
        return std::unexpected(failure(error, current));
    }
    return {};
}

std::expected<QStringList, QString> listDirectory(const QString& path)
{
    UniqueFd descriptor(::open(PosixPath::encode(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!descriptor)
        return std::unexpected(failure(errno, path));
    const DirectoryStream directory = openDirectoryStream(descriptor);
    if (!directory)
        return std::unexpected(failure(errno, path));
    QStringList names;
    errno = 0;
    while (const dirent* entry = ::readdir(directory.get())) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(QFile::decodeName(name));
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
        return ::lstat(PosixPath::encode(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
    };
    operations.createDirectory = createDirectoryWithParents;
    operations.moveItem = [](const QString& from, const QString& to) -> std::expected<void, QString> {
        if (auto moved = PosixFileSystem::renameNoReplace(from, to); !moved)
            return std::unexpected(failure(moved.error(), to));
        return {};
    };
    operations.removeItem = [](const QString& path) -> std::expected<void, QString> {
        // rmdir only: whatever replaced the folder since it was found empty is left alone.
        if (::rmdir(PosixPath::encode(path).constData()) != 0)
            return std::unexpected(failure(errno, path));
        return {};
    };
    operations.directoryContents = listDirectory;
    operations.directoryIdentity = [](const QString& path) {
        return FileSystemIdentity::identifier(path, true, false);
    };
    operations.itemIdentity = [](const QString& path) { return FileSystemIdentity::identifier(path, false, false); };
    operations.pathEntryIdentity = [](const QString& path) {
        return FileSystemIdentity::identifier(path, false, true);
    };
    return operations;
}

} // namespace quorvel
