/*
 * Looks a file up by its identity, then has isSameFile compare the remembered incarnation, so a
 * matching identity alone is not enough.
 */
#include "core/KnownFileSet.h"

namespace quorvel {

bool KnownFileSet::contains(const TopLevelFileSnapshot& file) const
{
    const auto found = m_incarnations.constFind(file.identity);
    return found != m_incarnations.constEnd() && isSameFile(found.key(), found.value(), file);
}

} // namespace quorvel
