/*
 * Checks how file-system change events under one root folder are reduced to the parts of the tree
 * they touch: folders whose own entries changed, and sub-trees affected as a whole. Most tests
 * feed events to a change set through add() and then read requiresWholeTree() and scope(). The
 * last test fills a scope by hand and asks it about single paths, so it does not depend on how
 * events are mapped. Paths in a scope are relative to the root, and an empty string stands for the
 * root itself.
 */
#include "records/DownloadsTreeChangeSet.h"
#include "records/DownloadsIndexScope.h"

#include "monitoring/DownloadsTreeEventFlag.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

namespace Flag = DownloadsTreeEventFlag;

const QString root = QStringLiteral("/home/user/Downloads");

// Makes a batch of one event. The test is isNull(), not isEmpty(): QString() gives the bare root,
// while an empty but non-null literal would give the root with a trailing slash.
DownloadsTreeChangeEvent event(const QString& relative, quint32 flags)
{
    const QString path = relative.isNull() ? root : root + u'/' + relative;
    return DownloadsTreeChangeEvent::fromBatch({path}, {flags}, {1}, QDateTime::currentDateTimeUtc());
}

TEST(DownloadsTreeChangeSetTest, EachKindOfEventNamesItsPartOfTheTree)
{
    // An event on a file or link is expected to name only its parent in folders. An event on a
    // folder names the parent and also the folder itself in subtrees: "x/new" gives "x" and
    // "x/new".
    struct Row
    {
        const char* what;
        QString path;
        quint32 flags;
        QStringList folders;
        QStringList subtrees;
    };
    // The last two rows fix the doubtful cases. When file and folder flags are both set, the
    // folder reading wins, and an entry with no kind flag is treated like a folder, so its
    // sub-tree is included as well.
    const Row rows[] = {
        {"new top-level file", QStringLiteral("a.pdf"), Flag::itemCreated | Flag::itemIsFile, {QString()}, {}},
        {"changed file deep down",
         QStringLiteral("x/y/a.pdf"),
         Flag::itemModified | Flag::itemIsFile,
         {QStringLiteral("x/y")},
         {}},
        {"file attributes",
         QStringLiteral("x/a.pdf"),
         Flag::itemInodeMetaMod | Flag::itemIsFile,
         {QStringLiteral("x")},
         {}},
        {"link created", QStringLiteral("x/link"), Flag::itemCreated | Flag::itemIsSymlink, {QStringLiteral("x")}, {}},
        {"folder created",
         QStringLiteral("x/new"),
         Flag::itemCreated | Flag::itemIsDir,
         {QStringLiteral("x")},
         {QStringLiteral("x/new")}},
        {"folder renamed (either name)",
         QStringLiteral("Day 1"),
         Flag::itemRenamed | Flag::itemIsDir,
         {QString()},
         {QStringLiteral("Day 1")}},
        {"folder removed",
         QStringLiteral("x/old"),
         Flag::itemRemoved | Flag::itemIsDir,
         {QStringLiteral("x")},
         {QStringLiteral("x/old")}},
        {"folder attributes",
         QStringLiteral("x/old"),
         Flag::itemInodeMetaMod | Flag::itemIsDir,
         {QStringLiteral("x")},
         {QStringLiteral("x/old")}},
        {"a path that was a file and is now a folder",
         QStringLiteral("x/both"),
         Flag::itemRemoved | Flag::itemIsFile | Flag::itemCreated | Flag::itemIsDir,
         {QStringLiteral("x")},
         {QStringLiteral("x/both")}},
        {"an entry of unknown kind moved",
         QStringLiteral("x/what"),
         Flag::itemRenamed,
         {QStringLiteral("x")},
         {QStringLiteral("x/what")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        DownloadsTreeChangeSet changes;
        changes.add(event(row.path, row.flags), root);
        EXPECT_FALSE(changes.requiresWholeTree());
        EXPECT_EQ(changes.scope().folders(), row.folders);
        EXPECT_EQ(changes.scope().subtrees(), row.subtrees);
    }
}

TEST(DownloadsTreeChangeSetTest, WhatTheEventsCannotVouchForAsksForTheWholeTreeUntilCleared)
{
    struct Row
    {
        const char* what;
        QString path;
        quint32 flags;
    };
    const Row rows[] = {
        {"rescan of a sub-tree", QStringLiteral("x"), Flag::mustScanSubDirs | Flag::itemIsDir},
        {"events lost by the kernel", QString(), Flag::mustScanSubDirs | Flag::kernelDropped},
        {"events lost by the user side", QString(), Flag::userDropped},
        {"wrapped identifiers", QString(), Flag::eventIdsWrapped},
        {"root moved away", QString(), Flag::rootChanged},
        {"file system unmounted", QStringLiteral("x"), Flag::unmount | Flag::itemIsDir},
        {"root's own attributes", QString(), Flag::itemInodeMetaMod | Flag::itemIsDir},
        {"a path outside the root", QStringLiteral("../Elsewhere/a.pdf"), Flag::itemCreated | Flag::itemIsFile},
        {"a path with an empty component", QStringLiteral("x//a.pdf"), Flag::itemCreated | Flag::itemIsFile},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        DownloadsTreeChangeSet changes;
        // The ordinary events before and after the row's event show that the demand for the whole
        // tree outlasts later well-formed events. Until clear() the answer stays true; afterwards
        // the folders gathered so far are gone too.
        changes.add(event(QStringLiteral("a.pdf"), Flag::itemCreated | Flag::itemIsFile), root);
        changes.add(event(row.path, row.flags), root);
        changes.add(event(QStringLiteral("b.pdf"), Flag::itemCreated | Flag::itemIsFile), root);
        EXPECT_TRUE(changes.requiresWholeTree());
        changes.clear();
        EXPECT_FALSE(changes.requiresWholeTree());
        EXPECT_TRUE(changes.scope().isEmpty());
    }
    DownloadsTreeChangeSet similarRoot;
    // The sibling path begins with the same characters as the root but lies beside it, so
    // comparing prefixes without the separator would wrongly accept it. event() cannot build such
    // a path because it inserts a slash after the root.
    const QString sibling = root + QStringLiteral("-old/a.pdf");
    similarRoot.add(DownloadsTreeChangeEvent::fromBatch({sibling}, {Flag::itemCreated}, {1}, {}), root);
    EXPECT_TRUE(similarRoot.requiresWholeTree());
}

TEST(DownloadsTreeChangeSetTest, EventsGatherAcrossBatchesAndNestedPartsCollapse)
{
    DownloadsTreeChangeSet changes;
    changes.add(event(QStringLiteral("a/b/c.pdf"), Flag::itemCreated | Flag::itemIsFile), root);
    changes.add(event(QStringLiteral("a/b"), Flag::itemRenamed | Flag::itemIsDir), root);
    changes.add(event(QStringLiteral("a/b/d"), Flag::itemCreated | Flag::itemIsDir), root);
    changes.add(event(QStringLiteral("top.pdf"), Flag::itemRemoved | Flag::itemIsFile), root);
    changes.add(event(QStringLiteral("a/b2/e.pdf"), Flag::itemModified | Flag::itemIsFile), root);
    // The rename of "a/b" contributes folder "a" and sub-tree "a/b". That sub-tree covers folder
    // "a/b" and sub-tree "a/b/d" from the neighbouring events, so neither is listed. "a/b2" only
    // shares leading text with "a/b" and stays, and "top.pdf" adds the root.
    EXPECT_EQ(changes.scope().folders(), (QStringList{QString(), QStringLiteral("a"), QStringLiteral("a/b2")}));
    EXPECT_EQ(changes.scope().subtrees(), (QStringList{QStringLiteral("a/b")}));
}

TEST(DownloadsIndexScopeTest, ContainsTheOwnEntriesOfItsFoldersAndEverythingBelowItsSubtrees)
{
    DownloadsIndexScope scope;
    scope.addFolder(QString());
    scope.addFolder(QStringLiteral("a"));
    scope.addSubtree(QStringLiteral("b/c"));
    struct Row
    {
        const char* path;
        bool contained;
    };
    // A folder covers its direct entries only, hence "a/x.pdf" but not "a/deeper/x.pdf". "b/c"
    // itself is an entry of "b", which was not added. "b/c0" is a boundary case for sorted
    // lookups, because '0' directly follows '/' in character order.
    const Row rows[] = {
        {"top.pdf", true},   {"a/x.pdf", true},       {"a/deeper/x.pdf", false}, {"b/x.pdf", false},
        {"b/c/x.pdf", true}, {"b/c/d/e/x.pdf", true}, {"b/cc/x.pdf", false},     {"b/c", false},
        {"ab/x.pdf", false}, {"b/c0/x.pdf", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(scope.contains(QString::fromUtf8(row.path)), row.contained);
    }
    EXPECT_FALSE(scope.coversWholeTree());
    // The root as a sub-tree makes the folders and "b/c" redundant, so the scope shrinks to that
    // single empty path.
    scope.addSubtree(QString());
    EXPECT_TRUE(scope.coversWholeTree());
    EXPECT_TRUE(scope.contains(u"a/deeper/x.pdf"));
    EXPECT_EQ(scope.subtrees(), QStringList{QString()});
    EXPECT_TRUE(scope.folders().isEmpty());
}

} // namespace
} // namespace quorvel
