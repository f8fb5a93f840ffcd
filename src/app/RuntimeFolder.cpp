#include "app/RuntimeFolder.h"

#include "platform/PosixPath.h"
#include "platform/PrivateDirectory.h"

#include <QStandardPaths>

namespace quorvel {

RuntimeFolder::RuntimeFolder(QString path) : m_path(PosixPath::standardized(path))
{
}

RuntimeFolder RuntimeFolder::forCurrentUser()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return RuntimeFolder(PosixPath::appending(base, QStringLiteral("quorvel")));
}

QString RuntimeFolder::lockFilePath() const
{
    return PosixPath::appending(m_path, QStringLiteral("instance.lock"));
}

QString RuntimeFolder::controlSocketPath() const
{
    return PosixPath::appending(m_path, QStringLiteral("control"));
}

std::expected<void, PrivateDirectoryError> RuntimeFolder::prepare() const
{
    return PrivateDirectory::ensure(m_path);
}

} // namespace quorvel
