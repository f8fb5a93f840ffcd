/*
 * Picks the one folder that setup may authorise and turns a refusal into a message to show.
 * choose() takes the requested path or the standard download folder, standardises it, and passes
 * it through checks that run from plain existence to the exact match with the Downloads folder.
 * The match is made on the path with its links resolved, while the path handed back keeps them.
 */
#include "app/SetupFolderChoice.h"

#include "controller/FolderAuthorization.h"
#include "platform/PosixPath.h"

#include <QCoreApplication>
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
    return tr("请选择当前用户的“下载”文件夹。");
}

std::expected<QString, QString> SetupFolderChoice::choose(const std::optional<QString>& requested) const
{
    // Only a missing request makes an empty standard folder an error here; a requested path goes
    // on to the checks below.
    if (!requested && m_standardDownloads.isEmpty())
        return std::unexpected(QCoreApplication::translate(
            "SetupFolderChoice", "No download folder is set for this user. Set XDG_DOWNLOAD_DIR in "
                                 "~/.config/user-dirs.dirs, or name the folder with --folder."));
    const QString candidate = PosixPath::standardized(requested.value_or(m_standardDownloads));
    const QString resolved = resolvedFolder(candidate);
    if (resolved.isEmpty())
        return std::unexpected(
            QCoreApplication::translate("SetupFolderChoice", "%1 does not exist or is not a folder.").arg(candidate));

    // The controller refuses the same folders with the same text; saying it here saves starting it.
    if (auto refusal = FolderAuthorization::refusalOf(candidate, m_home, m_standardDownloads))
        return std::unexpected(std::move(*refusal));
    // Both sides are resolved, so a link that leads to the Downloads folder matches it. `resolved`
    // is not empty at this point, so a standard folder that does not exist cannot match.
    if (m_standardDownloads.isEmpty() || resolvedFolder(m_standardDownloads) != resolved)
        return std::unexpected(notTheDownloadsFolderMessage());
    return candidate;
}

} // namespace quorvel
