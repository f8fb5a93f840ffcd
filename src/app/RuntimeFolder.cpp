/*
 * Works out where the instance's lock file and control socket lie and creates the folders for
 * them. forCurrentUser() reads the environment and hands both folders to under(), which refuses
 * unusable ones with a message for the user. Up to that point nothing on disk is touched;
 * prepare() has to succeed before the lock or the socket can be relied on to have a folder.
 */
#include "app/RuntimeFolder.h"

#include "platform/PosixPath.h"
#include "platform/PrivateDirectory.h"
#include "records/ApplicationSupportFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <unistd.h>

namespace quorvel {

// Tidies the paths but does not check them; the checks are in under().
RuntimeFolder::RuntimeFolder(QString path, QString dataFolder)
    : m_path(PosixPath::standardized(path)), m_dataFolder(PosixPath::standardized(dataFolder))
{
}

std::expected<RuntimeFolder, QString> RuntimeFolder::under(const QString& base, const QString& dataFolder)
{
    // Tested before the absolute-path check, which an empty base would also fail, so that the
    // message can say the variable is unset.
    if (base.isEmpty())
        return std::unexpected(
            QCoreApplication::translate("RuntimeFolder",
                                        "No runtime folder: XDG_RUNTIME_DIR is unset and the system offers "
                                        "none; set XDG_RUNTIME_DIR to an absolute path such as /run/user/%1.")
                .arg(QString::number(::getuid())));
    if (!QDir::isAbsolutePath(base))
        return std::unexpected(
            tr("XDG_RUNTIME_DIR must be an absolute path, not “%1”; set it to one such as /run/user/%2.")
                .arg(base, QString::number(::getuid())));
    if (dataFolder.isEmpty() || !QDir::isAbsolutePath(dataFolder))
        return std::unexpected(tr("No usable data folder (“%1”): set HOME, or XDG_DATA_HOME to an "
                                  "absolute path.")
                                   .arg(dataFolder));
    // A base of /run/user/1000 gives the folder /run/user/1000/quorvel and the socket path
    // /run/user/1000/quorvel/control.
    return RuntimeFolder(PosixPath::appending(base, QStringLiteral("quorvel")), dataFolder);
}

std::expected<RuntimeFolder, QString> RuntimeFolder::forCurrentUser()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // A missing application-support path becomes an empty string, which under() refuses with its
    // data-folder message.
    return under(base, ApplicationSupportFolder::path().value_or(QString()));
}

QString RuntimeFolder::lockFilePath() const
{
    return PosixPath::appending(m_dataFolder, QStringLiteral("instance.lock"));
}

QString RuntimeFolder::controlSocketPath() const
{
    return PosixPath::appending(m_path, QStringLiteral("control"));
}

std::expected<void, QString> RuntimeFolder::prepare() const
{
    // Comes first, so a refused runtime folder leaves the data folder uncreated.
    if (auto prepared = PrivateDirectory::ensure(m_path); !prepared)
        return std::unexpected(prepared.error().description());
    // The stores create the data folder the same way when they first open it.
    if (!QDir().mkpath(m_dataFolder))
        return std::unexpected(
            QCoreApplication::translate("RuntimeFolder", "Cannot create the data folder %1.").arg(m_dataFolder));
    return {};
}

} // namespace quorvel
