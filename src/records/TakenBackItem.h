#pragma once

#include <QString>

#include <cstdint>

namespace quorvel {

// An item the user took back out of its day folder, as it was when it came back: the same identity
// with another size or modification time is a changed item (or a new file given a freed inode).
struct TakenBackItem
{
    QString identity;
    std::int64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;

    friend bool operator==(const TakenBackItem&, const TakenBackItem&) = default;
};

} // namespace quorvel
