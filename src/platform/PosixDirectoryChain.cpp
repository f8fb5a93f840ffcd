/*
 * Creates or removes folders below a root by stepping from one directory descriptor to the next,
 * so no later step looks up the whole path again. Both operations first check all components, then
 * open the root with LevelWalk and descend; creation goes through every component, removal stops
 * at the parent of the last. The first failing step ends the operation and is returned with its
 * path; folders made before it stay.
 */
#include "platform/PosixDirectoryChain.h"

#include "platform/PosixPath.h"
#include "platform/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quorvel::PosixDirectoryChain {
namespace {

constexpr int levelFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// A "/" inside a component would make one openat cross several levels, and O_NOFOLLOW guards only
// the last of them.
bool isPlainComponent(const QString& component)
{
    return !component.isEmpty() && component != u"." && component != u".." && !component.contains(u'/');
}

// Walks down from the root one component at a time without following a link at any level.
class LevelWalk
{
public:
    [[nodiscard]] static std::expected<LevelWalk, StepFailure> fromRoot(const QString& root)
    {
        // A relative root is taken from the current directory. An empty one stays empty, and the
        // open then fails.
        const QString path = PosixPath::standardized(root);
        UniqueFd level(::open(PosixPath::encode(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!level)
            return std::unexpected(StepFailure{errno, path});
        return LevelWalk(path, std::move(level));
    }

    // Descends into `component`, creating it first when `create` is set and it is missing.
    [[nodiscard]] std::expected<void, StepFailure> descend(const QString& component, bool create)
    {
        const QString path = PosixPath::appending(m_path, component);
        const QByteArray name = PosixPath::encode(component);
        // EEXIST is accepted because the folder may be there already or appear meanwhile; the
        // openat below decides whether it really is a folder. The umask narrows mode 0777.
        if (create && ::mkdirat(m_level.get(), name.constData(), 0777) != 0 && errno != EEXIST)
            return std::unexpected(StepFailure{errno, path});
        UniqueFd next(::openat(m_level.get(), name.constData(), levelFlags));
        if (!next)
            return std::unexpected(StepFailure{errno, path});
        // Replaced only after the open succeeded, since `next` is opened relative to the old
        // level; a failed step leaves the walk where it was.
        m_level = std::move(next);
        m_path = path;
        return {};
    }

    [[nodiscard]] int descriptor() const { return m_level.get(); }
    [[nodiscard]] const QString& path() const { return m_path; }

private:
    LevelWalk(QString path, UniqueFd level) : m_path(std::move(path)), m_level(std::move(level)) {}

    QString m_path;
    UniqueFd m_level;
};

std::expected<void, StepFailure> checkComponents(const QString& root, const QStringList& components)
{
    for (const QString& component : components) {
        if (!isPlainComponent(component))
            return std::unexpected(StepFailure{EINVAL, PosixPath::standardized(root) + u'/' + components.join(u'/')});
    }
    return {};
}

} // namespace

std::expected<void, StepFailure> createBelow(const QString& root, const QStringList& components)
{
    if (auto valid = checkComponents(root, components); !valid)
        return valid;
    auto walk = LevelWalk::fromRoot(root);
    if (!walk)
        return std::unexpected(walk.error());
    for (const QString& component : components) {
        if (auto descended = walk->descend(component, true); !descended)
            return descended;
    }
    return {};
}

std::expected<void, StepFailure> removeEmptyBelow(const QString& root, const QStringList& components)
{
    // Without a component there is no parent to remove from, and the root itself must not be the
    // target.
    if (components.isEmpty())
        return std::unexpected(StepFailure{EINVAL, PosixPath::standardized(root)});
    if (auto valid = checkComponents(root, components); !valid)
        return valid;
    auto walk = LevelWalk::fromRoot(root);
    if (!walk)
        return std::unexpected(walk.error());
    // For ["a", "b", "c"] this enters a and b, and c is then removed through b's descriptor.
    // Nothing is created on the way, so a missing parent is a failure.
    for (qsizetype i = 0; i + 1 < components.size(); ++i) {
        if (auto descended = walk->descend(components[i], false); !descended)
            return descended;
    }
    const QString path = PosixPath::appending(walk->path(), components.last());
    // AT_REMOVEDIR gives rmdir behaviour: a folder that still has entries is refused.
    if (::unlinkat(walk->descriptor(), PosixPath::encode(components.last()).constData(), AT_REMOVEDIR) != 0)
        return std::unexpected(StepFailure{errno, path});
    return {};
}

} // namespace quorvel::PosixDirectoryChain
