#pragma once

namespace quorvel {

// The extent of a manual organisation run.
enum class ExistingFileOrganizationScope {
    topLevel = 0,                     // items directly in the Downloads folder
    includingImmediateSubfolders = 1, // and files directly inside its top-level folders
};

// Depth 1 means directly inside the Downloads folder.
[[nodiscard]] constexpr int maximumDepth(ExistingFileOrganizationScope scope)
{
    return static_cast<int>(scope) + 1;
}

} // namespace quorvel
