#pragma once

#include "services/StowlyIntegrationAvailability.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <expected>

namespace quorvel::StowlyIntegrationContract {

inline const QString applicationIdentifier = QStringLiteral("com.stowly.app");
inline const QString desktopEntryFileName = QStringLiteral("com.stowly.app.desktop");
// A positive integer here says the companion accepts files handed to it on its command line.
inline const QString capabilityKey = QStringLiteral("X-StowlyExternalFileImportVersion");
inline const QUrl homepageURL = QUrl(QStringLiteral("https://stowly.app"));

// Recomputed from the XDG data directories each time, so installing, updating or removing the
// companion is noticed at the next check.
[[nodiscard]] StowlyIntegrationAvailability availability();
// The availability of the entry at `desktopEntryPath` (none: not installed).
[[nodiscard]] StowlyIntegrationAvailability availabilityOf(const std::optional<QString>& desktopEntryPath);

// File URLs only, standardised, non-empty paths, each path once, in the given order.
[[nodiscard]] QList<QUrl> normalizedFileURLs(const QList<QUrl>& urls);

// Starts the companion of a ready entry for one file, with the arguments its Exec line asks for and no
// shell in between. Succeeds once the process has started; the error describes why it did not.
[[nodiscard]] std::expected<void, QString> launch(const QString& desktopEntryPath, const QString& filePath);

} // namespace quorvel::StowlyIntegrationContract
