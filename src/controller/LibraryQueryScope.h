#pragma once

namespace quorvel {

// What the activity browser lists: the files of the Downloads index, or the history of filings.
enum class LibraryQueryScope {
    files,
    operations,
};

} // namespace quorvel
