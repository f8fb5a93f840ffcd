#include "core/ManagedFolderCreator.h"

#include "core/ArchiveEngineError.h"
#include "core/QuorvelDirectoryOwnershipMarker.h"
#include "platform/PosixPath.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace quorvel {
namespace {

QString joined(const QString& root, const QStringList& components)
{
    QString path = PosixPath::standardized(root);
    for (const QString& component : components)
        path = PosixPath::appending(path, component);
    return path;
}

// Folders get created in any existing folder on a route, and a year or month folder on a route may
// be one the user made and Quorvel only added to: such a folder is looked into by its name.
bool isRouteContainerName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^(Year \\d{4,}|Month \\d{4,}-\\d{2})$"));
    return pattern.match(name).hasMatch();
}

QString temporaryName()
{
    return ManagedFolderCreator::temporaryPrefix +
           QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0');
}

} // namespace

std::expected<bool, QString> ManagedFolderCreator::createChain(const QString& root, const QStringList& components,
                                                               const std::optional<QString>& dayIdentifier) const
{
    bool lastCreated = false;
    for (qsizetype level = 0; level < components.size(); ++level) {
        const bool isLast = level + 1 == components.size();
        const auto created =
            createLevel(root, components.first(level), components[level], isLast ? dayIdentifier : std::nullopt);
        if (!created)
            return std::unexpected(created.error());
        lastCreated = *created;
    }
    return lastCreated;
}

std::expected<bool, QString> ManagedFolderCreator::createLevel(const QString& root, const QStringList& parentComponents,
                                                               const QString& name,
                                                               const std::optional<QString>& dayIdentifier) const
{
    const QString parent = joined(root, parentComponents);
    const QString target = PosixPath::appending(parent, name);
    if (m_operations.fileExists(target))
        return false;

    // Creating the temporary folder would also recreate a parent that vanished, unmarked.
    if (!parentComponents.isEmpty() && !m_operations.fileExists(parent))
        return std::unexpected(ArchiveEngineError{ArchiveEngineError::Kind::unsafeDestination, target}.description());

    const QString temporary = temporaryName();
    const QString temporaryRelative = (QStringList(parentComponents) << temporary).join(u'/');
    const QString temporaryPath = PosixPath::appending(parent, temporary);
    // The staging name is an implementation detail: a failure names the folder being made.
    const auto namingTarget = [&](QString error) { return error.replace(temporaryPath, target); };
    if (auto created = m_operations.createDirectory(root, temporaryRelative); !created)
        return std::unexpected(namingTarget(created.error()));
    const auto discardTemporary = [&] { static_cast<void>(m_operations.removeItem(root, temporaryRelative)); };

    // A container whose marker cannot be written is still created; a day folder is not.
    if (auto marked = m_operations.markFolder(temporaryPath, dayIdentifier); !marked && dayIdentifier) {
        discardTemporary();
        return std::unexpected(namingTarget(marked.error()));
    }
    if (auto moved = m_operations.moveItem(temporaryPath, target); !moved) {
        discardTemporary();
        if (m_operations.fileExists(target))
            return false; // appeared meanwhile: the caller treats it as any existing folder
        return std::unexpected(namingTarget(moved.error()));
    }
    if (auto synced = m_operations.syncFolder(parent); !synced)
        return std::unexpected(synced.error());
    return true;
}

int ManagedFolderCreator::removeAbandoned(const QString& root) const
{
    return removeAbandonedIn(root, {}, 2);
}

int ManagedFolderCreator::removeAbandonedIn(const QString& root, const QStringList& folderComponents,
                                            int depthBelow) const
{
    const auto children = m_operations.directoryContents(joined(root, folderComponents));
    if (!children)
        return 0;
    int removed = 0;
    for (const QString& child : *children) {
        const QStringList childComponents = QStringList(folderComponents) << child;
        const QString childPath = joined(root, childComponents);
        if (!m_operations.isDirectory(childPath))
            continue;
        if (child.startsWith(temporaryPrefix)) {
            // Only an empty one: rmdir refuses anything that holds items.
            if (m_operations.removeItem(root, childComponents.join(u'/')))
                ++removed;
        } else if (depthBelow > 0 &&
                   (isRouteContainerName(child) || QuorvelDirectoryOwnershipMarker::isManagedContainer(childPath))) {
            removed += removeAbandonedIn(root, childComponents, depthBelow - 1);
        }
    }
    if (removed > 0)
        static_cast<void>(m_operations.syncFolder(joined(root, folderComponents)));
    return removed;
}

} // namespace quorvel
