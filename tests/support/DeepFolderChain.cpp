/*
 * Makes, fills and removes a nested chain of equally named folders through calls that take a
 * folder descriptor and a short name, so the chain's whole path is never passed to the system. The
 * constructor walks down and keeps the deepest descriptor, writeFile notes what it creates there,
 * and the destructor deletes those files and climbs back up. The number of levels made drives both
 * that climb and relativePath.
 */
#include "support/DeepFolderChain.h"

#include "platform/PosixPath.h"

#include <QDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::test {
namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

} // namespace

QString DeepFolderChain::preferredLocation()
{
    const QString memory = QStringLiteral("/dev/shm");
    // Making entries in a folder takes both write and search permission on it.
    return ::access(PosixPath::encode(memory).constData(), W_OK | X_OK) == 0 ? memory : QDir::tempPath();
}

DeepFolderChain::DeepFolderChain(const QString& parent, int depth)
    : m_depth(depth), m_bottom(::open(PosixPath::encode(parent).constData(), folderFlags))
{
    while (m_bottom && m_levels < m_depth) {
        if (::mkdirat(m_bottom.get(), levelName, 0755) != 0)
            return;
        ++m_levels;
        m_bottom = UniqueFd(::openat(m_bottom.get(), levelName, folderFlags));
    }
}

DeepFolderChain::~DeepFolderChain()
{
    if (!m_bottom)
        return;
    // A folder can only be removed when it is empty, so the files go before the climb.
    for (const std::string& file : m_files)
        ::unlinkat(m_bottom.get(), file.c_str(), 0);
    // Upwards through "..": each level is removed from its parent's descriptor.
    UniqueFd level = std::move(m_bottom);
    // With three levels, the first round removes the third folder through the second, and the last
    // leaves the folder the chain was made in untouched.
    for (; m_levels > 0 && level; --m_levels) {
        UniqueFd parent(::openat(level.get(), "..", folderFlags));
        if (parent)
            ::unlinkat(parent.get(), levelName, AT_REMOVEDIR);
        level = std::move(parent);
    }
}

bool DeepFolderChain::writeFile(const std::string& name)
{
    // O_EXCL refuses an existing name, so m_files lists only files created here.
    const UniqueFd file(::openat(m_bottom.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!file)
        return false;
    // Noted before the write, so that a file whose write fails is still removed.
    m_files.push_back(name);
    return ::write(file.get(), "data", 4) == 4;
}

QString DeepFolderChain::relativePath(const QString& name) const
{
    QString path;
    // Each level adds two characters: three levels and "f.txt" give "d/d/d/f.txt", 6 + 5 = 11.
    path.reserve(m_levels * 2 + name.size());
    for (int level = 0; level < m_levels; ++level)
        path.append(QLatin1StringView(levelName)).append(u'/');
    return path.append(name);
}

} // namespace quorvel::test
