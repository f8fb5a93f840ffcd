#pragma once

#include "core/ArchiveFileOperations.h"

#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

namespace quorvel {

// Creates the engine's folders so that no crash can leave an unmarked folder under a routed name,
// where the next attempt would take it for the user's: each new level is made under a hidden
// temporary name in its parent, marked there, renamed into place without replacing anything and
// its parent synced. A name taken meanwhile leaves the existing folder as it is.
class ManagedFolderCreator
{
public:
    static inline const QString temporaryPrefix = QStringLiteral(".quorvel-new-");

    explicit ManagedFolderCreator(const ArchiveFileOperations& operations) : m_operations(operations) {}

    // Creates the missing levels of `components` below `root`. Levels above the last get the
    // container marker (best effort, as for every container); the last gets the date marker when
    // `dayIdentifier` is given, which must succeed, and the container marker otherwise. Returns
    // whether the last level was created by this call.
    [[nodiscard]] std::expected<bool, QString> createChain(const QString& root, const QStringList& components,
                                                           const std::optional<QString>& dayIdentifier) const;

    // Removes empty temporary folders left by an interrupted creation in the root and in the
    // containers up to two levels below it (marked ones, and year and month folders by name);
    // returns how many were removed.
    int removeAbandoned(const QString& root) const;

private:
    [[nodiscard]] std::expected<bool, QString> createLevel(const QString& root, const QStringList& parentComponents,
                                                           const QString& name,
                                                           const std::optional<QString>& dayIdentifier) const;
    int removeAbandonedIn(const QString& root, const QStringList& folderComponents, int depthBelow) const;

    const ArchiveFileOperations& m_operations;
};

} // namespace quorvel
