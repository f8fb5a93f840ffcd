#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace quorvel {

// A day folder the system created and owns, with any planned but unconfirmed migration of it.
struct ManagedDayFolder
{
    QString id; // always equal to dateIdentifier: the key the folder is stored under
    QString dateIdentifier;
    QString relativePath;
    std::optional<QString> directoryIdentity;
    std::optional<QString> pendingRelativePath;
    std::optional<QString> pendingDestinationIdentity;
    bool pendingDestinationExpectedAbsent = false;

    ManagedDayFolder() = default;
    ManagedDayFolder(QString dateIdentifier, QString relativePath, std::optional<QString> directoryIdentity,
                     std::optional<QString> pendingRelativePath = std::nullopt,
                     std::optional<QString> pendingDestinationIdentity = std::nullopt,
                     bool pendingDestinationExpectedAbsent = false)
        : id(dateIdentifier), dateIdentifier(std::move(dateIdentifier)), relativePath(std::move(relativePath)),
          directoryIdentity(std::move(directoryIdentity)), pendingRelativePath(std::move(pendingRelativePath)),
          pendingDestinationIdentity(std::move(pendingDestinationIdentity)),
          pendingDestinationExpectedAbsent(pendingDestinationExpectedAbsent)
    {
    }

    // Exactly "YYYY-MM-DD" in ASCII digits naming an existing Gregorian day of the years 1 to 9999.
    [[nodiscard]] static bool isValidDateIdentifier(QStringView text);
    // Relative, "/"-separated, no empty, "." or ".." component, no NUL, no leading or trailing "/".
    [[nodiscard]] static bool isValidRelativePath(QStringView text);

    // None; target expected absent; or target expected present with its identity.
    [[nodiscard]] bool hasValidPendingMigration() const;
    // Every invariant: identifier, path, identities and pending migration.
    [[nodiscard]] bool isValid() const;

    friend bool operator==(const ManagedDayFolder&, const ManagedDayFolder&) = default;
};

} // namespace quorvel
