#include "platform/DurableFile.h"

#include "platform/PosixFileSystem.h"
#include "platform/PosixPath.h"
#include "platform/UniqueFd.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace quorvel {

QString DurableFile::Failure::description() const
{
    if (step == Step::write)
        return QCoreApplication::translate("DurableFile", "Cannot write “%1”: %2").arg(path, reason);
    return QCoreApplication::translate("DurableFile", "Cannot sync folder “%1”: %2").arg(path, reason);
}

std::expected<void, DurableFile::Failure> DurableFile::write(const QString& path, const QByteArray& bytes)
{
    // An uncommitted QSaveFile removes its temporary file when it goes out of scope.
    QSaveFile file(path);
    const auto failed = [&path](QString reason) {
        return std::unexpected(Failure{Failure::Step::write, path, std::move(reason)});
    };
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    if (file.write(bytes) != bytes.size())
        return failed(file.errorString());
    return commit(file, path);
}

std::expected<void, DurableFile::Failure> DurableFile::commit(QSaveFile& file, const QString& path)
{
    const auto failed = [&path](QString reason) {
        return std::unexpected(Failure{Failure::Step::write, path, std::move(reason)});
    };
    if (!file.flush())
        return failed(file.errorString());
    // commit() syncs as well but ignores a failure; content that may not be on disk must not
    // replace the old file.
    if (::fsync(file.handle()) != 0)
        return failed(PosixFileSystem::errorDescription(errno));
    if (!file.commit())
        return failed(file.errorString());

    // The rename happened in the folder that really holds the file (QSaveFile writes through a
    // link to its target), so that folder is the one to sync.
    const QString written = QFileInfo(path).canonicalFilePath();
    return syncFolder(QFileInfo(written.isEmpty() ? path : written).absolutePath());
}

std::expected<void, DurableFile::Failure> DurableFile::syncFolder(const QString& folder)
{
    const auto failed = [&folder](int error) {
        return std::unexpected(Failure{Failure::Step::syncFolder, folder, PosixFileSystem::errorDescription(error)});
    };
    UniqueFd descriptor(::open(PosixPath::encode(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!descriptor)
        return failed(errno);
    // EINVAL: the file system cannot sync a folder at all, so there is nothing more to wait for.
    if (::fsync(descriptor.get()) != 0 && errno != EINVAL)
        return failed(errno);
    return {};
}

} // namespace quorvel
