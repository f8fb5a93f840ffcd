/*
 * Decides from a desktop entry whether the companion can take files, prepares file URLs for the
 * hand-over, and starts the program the entry names. Nothing is kept between calls: the check and
 * the launch each read the entry anew, so launch() can still fail for an entry that was ready a
 * moment before. The path in a ready result is the one launch() expects as its first argument.
 */
#include "services/StowlyIntegrationContract.h"

#include "platform/PosixPath.h"
#include "services/DesktopEntry.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>

namespace quorvel::StowlyIntegrationContract {

StowlyIntegrationAvailability availability()
{
    return availabilityOf(DesktopEntry::locate(desktopEntryFileName));
}

StowlyIntegrationAvailability availabilityOf(const std::optional<QString>& desktopEntryPath)
{
    if (!desktopEntryPath)
        return StowlyIntegrationAvailability::notInstalled();
    const std::optional<DesktopEntry> entry = DesktopEntry::read(*desktopEntryPath);
    if (!entry)
        return StowlyIntegrationAvailability::updateRequired();
    // A hidden entry is how a user deletes an installed one.
    if (entry->value(QStringLiteral("Hidden")) == QStringLiteral("true"))
        return StowlyIntegrationAvailability::notInstalled();

    // A missing key becomes an empty string, which toLongLong() rejects, so absent, non-numeric,
    // zero and negative values all end in updateRequired: "2" passes, "0" and "1.5" do not.
    const QString capability = entry->value(capabilityKey).value_or(QString());
    bool isNumber = false;
    const qlonglong version = capability.toLongLong(&isNumber);
    if (!isNumber || version <= 0 || !entry->acceptsFiles())
        return StowlyIntegrationAvailability::updateRequired();
    return StowlyIntegrationAvailability::ready(PosixPath::standardized(*desktopEntryPath));
}

QList<QUrl> normalizedFileURLs(const QList<QUrl>& urls)
{
    QList<QUrl> normalized;
    QSet<QString> paths;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString local = url.toLocalFile();
        if (local.isEmpty())
            continue;
        const QString path = PosixPath::standardized(local);
        // Compared after standardising, so two spellings of one path count as the same file and
        // the first one keeps its place.
        if (path.isEmpty() || paths.contains(path))
            continue;
        paths.insert(path);
        normalized.append(QUrl::fromLocalFile(path));
    }
    return normalized;
}

std::expected<void, QString> launch(const QString& desktopEntryPath, const QString& filePath)
{
    const std::optional<DesktopEntry> entry = DesktopEntry::read(desktopEntryPath);
    if (!entry)
        return std::unexpected(
            QCoreApplication::translate("StowlyIntegrationContract", "the desktop entry cannot be read"));
    const auto command = entry->commandForFile(filePath);
    if (!command)
        return std::unexpected(command.error());

    QProcess process;
    // The command's first item is the program and the rest are its arguments, passed as separate
    // strings, so spaces in the file's path need no quoting.
    process.setProgram(command->constFirst());
    process.setArguments(command->mid(1));
    if (const auto folder = entry->value(QStringLiteral("Path")); folder && !folder->isEmpty())
        process.setWorkingDirectory(*folder);
    // The detached program gets an empty input instead of sharing this process's standard input.
    process.setStandardInputFile(QProcess::nullDevice());
    if (!process.startDetached())
        return std::unexpected(QCoreApplication::translate("StowlyIntegrationContract", "%1 could not be started: %2")
                                   .arg(command->constFirst(), process.errorString()));
    return {};
}

} // namespace quorvel::StowlyIntegrationContract
