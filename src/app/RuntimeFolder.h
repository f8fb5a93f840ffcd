#pragma once

#include "platform/PrivateDirectoryError.h"

#include <QString>

#include <expected>

namespace quorvel {

// The folder where the running instance keeps its lock file and its control socket; private to
// the user (mode 0700), so only the user's own processes can reach either.
class RuntimeFolder
{
public:
    explicit RuntimeFolder(QString path);

    // $XDG_RUNTIME_DIR/quorvel, or the Qt runtime location + "/quorvel" when that variable is
    // unset or empty. Nothing is created.
    [[nodiscard]] static RuntimeFolder forCurrentUser();

    [[nodiscard]] const QString& path() const { return m_path; }
    [[nodiscard]] QString lockFilePath() const;
    [[nodiscard]] QString controlSocketPath() const;

    // Creates the folder with mode 0700 when it is missing; refuses one that is a link, belongs to
    // another user or is open to group or others.
    [[nodiscard]] std::expected<void, PrivateDirectoryError> prepare() const;

private:
    QString m_path;
};

} // namespace quorvel
