#pragma once

#include "core/TopLevelFileSnapshot.h"

#include <QHash>
#include <QString>

#include <optional>

namespace quorvel {

// Files remembered as these exact files: by identity and incarnation, so that a new file given the
// inode of a remembered one after it was deleted is not taken for it.
class KnownFileSet
{
public:
    void insert(const TopLevelFileSnapshot& file) { m_incarnations.insert(file.identity, file.incarnation); }
    [[nodiscard]] bool contains(const TopLevelFileSnapshot& file) const;
    void clear() { m_incarnations.clear(); }
    [[nodiscard]] bool isEmpty() const { return m_incarnations.isEmpty(); }
    [[nodiscard]] qsizetype size() const { return m_incarnations.size(); }

private:
    QHash<QString, std::optional<FileTimestamp>> m_incarnations;
};

} // namespace quorvel
