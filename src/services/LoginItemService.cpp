/*
 * Switches launch at login by writing or removing one autostart file. That file is the only
 * record: state() reads it afresh on each call, so edits made by the user or another program are
 * seen. setEnabled() compares that state with the wish and calls registerEntry() or
 * unregisterEntry() only when there is something to change.
 */
#include "services/LoginItemService.h"

#include "platform/DurableFile.h"
#include "services/AutostartDesktopEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace quorvel {

// The program's path comes from the application object, which must therefore exist before this
// constructor runs.
LoginItemService::LoginItemService() : LoginItemService(defaultEntryPath(), QCoreApplication::applicationFilePath())
{
}

LoginItemService::LoginItemService(QString entryPath, QString programPath)
    : m_entryPath(std::move(entryPath)), m_programPath(std::move(programPath))
{
}

QString LoginItemService::defaultEntryPath()
{
    const QString configuration = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation);
    if (configuration.isEmpty())
        return {};
    return configuration + QStringLiteral("/autostart/") + QString::fromUtf16(entryFileName);
}

LoginItemState LoginItemService::state() const
{
    if (m_entryPath.isEmpty())
        return LoginItemState::unavailable;
    const QFileInfo info(m_entryPath);
    if (!info.exists())
        return LoginItemState::disabled;
    QFile entry(m_entryPath);
    // A folder in the entry's place, or a file that cannot be opened, is neither on nor off.
    if (!info.isFile() || !entry.open(QIODevice::ReadOnly))
        return LoginItemState::unavailable;
    return AutostartDesktopEntry::startsAtLogin(entry.readAll()) ? LoginItemState::enabled : LoginItemState::disabled;
}

std::expected<void, LoginItemError> LoginItemService::setEnabled(bool enabled)
{
    const LoginItemState current = state();
    // Anything but enabled leads to a write, so an entry the user had switched off is replaced by
    // one that starts the program.
    if (enabled)
        return current == LoginItemState::enabled ? std::expected<void, LoginItemError>{} : registerEntry();
    // An entry that is already off, or none at all, has nothing to unregister.
    return current == LoginItemState::enabled ? unregisterEntry() : std::expected<void, LoginItemError>{};
}

std::expected<void, LoginItemError> LoginItemService::registerEntry()
{
    if (m_entryPath.isEmpty() || m_programPath.isEmpty())
        return std::unexpected(LoginItemError{LoginItemError::Kind::unavailable, m_entryPath, {}});
    const QString folder = QFileInfo(m_entryPath).absolutePath();
    // mkpath() also succeeds when the folder is already there, so only a real failure ends here.
    if (!QDir().mkpath(folder))
        return std::unexpected(
            LoginItemError{LoginItemError::Kind::writeFailed, m_entryPath,
                           QCoreApplication::translate("LoginItemService", "cannot create %1").arg(folder)});

    const auto written = DurableFile::write(m_entryPath, AutostartDesktopEntry::contents(m_programPath));
    // A failed folder sync leaves the entry complete; only a crash could still lose its new name.
    if (!written && written.error().step == DurableFile::Failure::Step::write)
        return std::unexpected(LoginItemError{LoginItemError::Kind::writeFailed, m_entryPath, written.error().reason});
    return {};
}

std::expected<void, LoginItemError> LoginItemService::unregisterEntry()
{
    QFile entry(m_entryPath);
    if (!entry.remove())
        return std::unexpected(LoginItemError{LoginItemError::Kind::removeFailed, m_entryPath, entry.errorString()});
    // The entry is already gone at this point, so a failed sync is not reported as a failed
    // removal.
    static_cast<void>(DurableFile::syncFolder(QFileInfo(m_entryPath).absolutePath()));
    return {};
}

} // namespace quorvel
