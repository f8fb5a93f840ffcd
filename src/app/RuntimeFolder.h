#pragma once

#include "platform/PrivateDirectoryError.h"

#include <QCoreApplication>
#include <QString>

#include <expected>

namespace quorvel {

// Where the running instance is reached and claimed. The control socket lies in the runtime
// folder, private to the user (mode 0700), so only the user's own processes can reach it. The
// lock file lies in the data folder beside the databases it protects: two processes that would
// open the same databases meet on the same lock whatever their runtime folders say.
class RuntimeFolder
{
    Q_DECLARE_TR_FUNCTIONS(RuntimeFolder)

public:
    RuntimeFolder(QString path, QString dataFolder);

    // `base` + "/quorvel" with the lock in `dataFolder`; refuses an empty or relative base or data
    // folder, which would name a folder elsewhere than the user meant ("/quorvel", or one that
    // depends on the working folder). The error says which and what to set.
    [[nodiscard]] static std::expected<RuntimeFolder, QString> under(const QString& base, const QString& dataFolder);
    // $XDG_RUNTIME_DIR, or the Qt runtime location when that variable is unset or empty, with the
    // application-support folder as the data folder. Nothing is created.
    [[nodiscard]] static std::expected<RuntimeFolder, QString> forCurrentUser();

    [[nodiscard]] const QString& path() const { return m_path; }
    [[nodiscard]] const QString& dataFolder() const { return m_dataFolder; }
    [[nodiscard]] QString lockFilePath() const;
    [[nodiscard]] QString controlSocketPath() const;

    // Creates the runtime folder with mode 0700 when it is missing, refusing one that is a link,
    // belongs to another user or is open to group or others; creates the data folder when missing.
    [[nodiscard]] std::expected<void, QString> prepare() const;

private:
    QString m_path;
    QString m_dataFolder;
};

} // namespace quorvel
