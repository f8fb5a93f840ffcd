#pragma once

#include "platform/UniqueFd.h"

#include <QString>

#include <string>
#include <vector>

namespace quorvel::test {

// A chain of folders nested `depth` levels deep below a folder ("d/d/…/d"), far longer than any
// path the system takes. It is made, filled and removed one level at a time through descriptors,
// and holds only the deepest folder's descriptor meanwhile. Removed with its files afterwards.
class DeepFolderChain
{
public:
    DeepFolderChain(const QString& parent, int depth);
    ~DeepFolderChain();
    DeepFolderChain(const DeepFolderChain&) = delete;
    DeepFolderChain& operator=(const DeepFolderChain&) = delete;

    // Where a chain is best made: in memory where the system offers it, as removing thousands of
    // folders one by one takes half a minute on a disk that discards every freed block.
    [[nodiscard]] static QString preferredLocation();

    [[nodiscard]] bool isValid() const { return m_bottom.isValid() && m_levels == m_depth; }
    // Writes a file into the deepest folder; false when it cannot.
    bool writeFile(const std::string& name);
    // The path below `parent` of a file in the deepest folder.
    [[nodiscard]] QString relativePath(const QString& name) const;

private:
    static constexpr const char* levelName = "d";

    int m_depth;
    int m_levels = 0; // made so far
    UniqueFd m_bottom;
    std::vector<std::string> m_files;
};

} // namespace quorvel::test
