#pragma once

#include <QCoreApplication>
#include <QString>

#include <expected>
#include <optional>

namespace quorvel {

// Decides which folder `quorvel setup` may authorise: the user's own Downloads folder, and only it.
// The home folder and "/" are refused outright, as the controller refuses them.
class SetupFolderChoice
{
    Q_DECLARE_TR_FUNCTIONS(SetupFolderChoice)

public:
    // `standardDownloads` is the user's XDG download folder (may be empty when none is known).
    SetupFolderChoice(QString home, QString standardDownloads);
    [[nodiscard]] static SetupFolderChoice forCurrentUser();

    // The folder to authorise, absolute and standardised as the user named it (links kept, so
    // messages show the user's own spelling): `requested` when given (relative to the working
    // folder), otherwise the standard download folder. The error is the message to show.
    [[nodiscard]] std::expected<QString, QString> choose(const std::optional<QString>& requested) const;

    // The text the controller shows for a folder that is not the user's Downloads folder.
    [[nodiscard]] static QString notTheDownloadsFolderMessage();

private:
    QString m_home;
    QString m_standardDownloads;
};

} // namespace quorvel
