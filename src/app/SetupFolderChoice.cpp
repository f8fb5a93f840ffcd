#include "app/SetupFolderChoice.h"

#include "platform/PosixPath.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace quorvel {

namespace {

// The folder with every link resolved; empty when it does not exist or is not a folder.
QString resolvedFolder(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() ? info.canonicalFilePath() : QString();
}

} // namespace

SetupFolderChoice::SetupFolderChoice(QString home, QString standardDownloads)
    : m_home(std::move(home)), m_standardDownloads(std::move(standardDownloads))
{
}

SetupFolderChoice SetupFolderChoice::forCurrentUser()
{
    return SetupFolderChoice(QDir::homePath(), QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
}

QString SetupFolderChoice::notTheDownloadsFolderMessage()
{
    return QStringLiteral("请选择当前用户的“下载”文件夹。");
}

std::expected<QString, QString> SetupFolderChoice::choose(const std::optional<QString>& requested) const
{
    if (!requested && m_standardDownloads.isEmpty())
        return std::unexpected(QStringLiteral("No download folder is set for this user. Set XDG_DOWNLOAD_DIR in "
                                              "~/.config/user-dirs.dirs, or name the folder with --folder."));
    const QString candidate = PosixPath::standardized(requested.value_or(m_standardDownloads));
    const QString resolved = resolvedFolder(candidate);
    if (resolved.isEmpty())
        return std::unexpected(QStringLiteral("%1 does not exist or is not a folder.").arg(candidate));

    const QString home = resolvedFolder(m_home);
    if (resolved == u"/" || resolved == home) {
        QString message = resolved == u"/"
                              ? QStringLiteral("Quorvel does not organise the root folder /.")
                              : QStringLiteral("Quorvel does not organise your home folder %1 itself.").arg(candidate);
        if (!m_standardDownloads.isEmpty() && resolvedFolder(m_standardDownloads) == resolved)
            message += QStringLiteral(" Your download folder is set to it (xdg-user-dirs does this when it is turned "
                                      "off): set XDG_DOWNLOAD_DIR in ~/.config/user-dirs.dirs to a folder of its "
                                      "own, such as \"$HOME/Downloads\", then run 'quorvel setup' again.");
        return std::unexpected(message);
    }

    if (m_standardDownloads.isEmpty() || resolvedFolder(m_standardDownloads) != resolved)
        return std::unexpected(notTheDownloadsFolderMessage());
    return candidate;
}

} // namespace quorvel
