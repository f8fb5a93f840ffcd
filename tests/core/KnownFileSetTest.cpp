/*
 * Checks that a set of known files recognises one by its identity together with its birth time, so
 * a new file on a reused inode counts as new. Where either side lacks the birth time, identity
 * alone decides.
 */
#include "core/KnownFileSet.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TopLevelFileSnapshot file(const char* identity, std::optional<qint64> bornAt)
{
    TopLevelFileSnapshot snapshot;
    snapshot.identity = QString::fromUtf8(identity);
    // Without a birth time the incarnation stays empty. The nanoseconds are fixed, so probes
    // differ by seconds alone.
    if (bornAt)
        snapshot.incarnation = FileTimestamp{*bornAt, 500};
    return snapshot;
}

TEST(KnownFileSetTest, AFileIsKnownByItsIdentityAndIncarnation)
{
    struct Row
    {
        const char* name;
        TopLevelFileSnapshot known;
        TopLevelFileSnapshot probe;
        bool contained;
    };
    const Row rows[] = {
        {"the same file", file("v2:u:7", 100), file("v2:u:7", 100), true},
        {"a new file on a freed inode", file("v2:u:7", 100), file("v2:u:7", 200), false},
        {"another inode", file("v2:u:7", 100), file("v2:u:8", 100), false},
        {"nothing to compare, known side", file("v2:u:7", std::nullopt), file("v2:u:7", 200), true},
        {"nothing to compare, probed side", file("v2:u:7", 100), file("v2:u:7", std::nullopt), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh set per row keeps one row's file from answering for the next.
        KnownFileSet set;
        set.insert(row.known);
        EXPECT_EQ(set.contains(row.probe), row.contained);
    }

    KnownFileSet set;
    EXPECT_TRUE(set.isEmpty());
    set.insert(file("v2:u:7", 100));
    set.insert(file("v2:u:7", 200)); // the later file replaces the earlier one
    // The identity is the key, so a second birth time overwrites the first instead of adding an
    // entry.
    EXPECT_EQ(set.size(), 1);
    EXPECT_FALSE(set.contains(file("v2:u:7", 100)));
    EXPECT_TRUE(set.contains(file("v2:u:7", 200)));
    set.clear();
    EXPECT_FALSE(set.contains(file("v2:u:7", 200)));
}

} // namespace
} // namespace quorvel
