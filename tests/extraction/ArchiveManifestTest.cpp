/*
 * Checks how a list of archive entries becomes a manifest and how that manifest is compared with
 * an extracted folder. The tests follow the path of the data: paths are normalised, entries are
 * merged and given their implied parents, contradictory lists are refused with an error, archive
 * and folder names are compared, and at last whole trees are matched. The table-driven tests trace
 * each row, so a failure shows which case broke. The small builders ahead of the tests make
 * entries, manifests and trees in memory, with no folder or archive on disk.
 */
#include "extraction/ArchiveManifest.h"
#include "extraction/ExtractedFolderTree.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// The default size of 1 suits the cases where size plays no part; tests that compare sizes pass
// their own.
ArchiveManifestEntry file(const QString& path, quint64 size = 1)
{
    return {path, false, size};
}

// Size 0 is what a manifest is expected to hold for a folder, even when the archive lists another
// number for it.
ArchiveManifestEntry folder(const QString& path)
{
    return {path, true, 0};
}

ArchiveManifest manifestOf(const QList<ArchiveManifestEntry>& entries)
{
    // The result holds either a manifest or an error. A refusal here means the test's own input is
    // broken, so the process aborts rather than read a value that is not there.
    auto manifest = ArchiveManifest::make(entries);
    if (!manifest)
        qFatal("test manifest refused");
    return *manifest;
}

// A folder tree as the scanner would report it; stamps do not take part in matching.
ExtractedFolderTree treeOf(const QList<ArchiveManifestEntry>& entries)
{
    // Entries keep the order given. The stamps stay empty, and the last field receives the path's
    // UTF-8 bytes.
    ExtractedFolderTree tree;
    for (const ArchiveManifestEntry& entry : entries)
        tree.entries.append({entry.path, entry.isDirectory, entry.size, {}, entry.path.toUtf8()});
    return tree;
}

} // namespace

// Leading "./" and trailing slashes are stripped, while a "." or an empty component in the middle
// is refused. The limits are inclusive: 64 components and 4,096 bytes pass, 65 and 4,097 do not.
// Length is measured in UTF-8 bytes, so 2,049 characters of two bytes each fail although their
// count is far below 4,096.
TEST(ArchiveManifest, normalisesPathsOrRefusesThem)
{
    // An "e" followed by a combining acute accent; the expected result has the single composed
    // character instead.
    const QString decomposed = u"Cafe\u0301/x"_s;
    struct Row
    {
        QString input;
        std::optional<QString> expected; // none: refused as unsafe
    };
    const Row rows[] = {
        {u"./a/b/"_s, u"a/b"_s},
        {u"a/b"_s, u"a/b"_s},
        {u"a/b/"_s, u"a/b"_s},
        {u"././a//"_s, u"a"_s},
        {decomposed, u"Caf\u00e9/x"_s},
        {u"/abs"_s, std::nullopt},
        {u"a/../b"_s, std::nullopt},
        {u"a/./b"_s, std::nullopt},
        {u".."_s, std::nullopt},
        {u"a//b"_s, std::nullopt},
        {u"C:x"_s, std::nullopt},
        {u"dir\\file"_s, std::nullopt},
        {u"a\u0000b"_s, std::nullopt},
        {u"./"_s, std::nullopt},
        {QString(), std::nullopt},
        {QStringList(64, u"d"_s).join(u'/'), QStringList(64, u"d"_s).join(u'/')},
        {QStringList(65, u"d"_s).join(u'/'), std::nullopt},
        {QString(4096, u'a'), QString(4096, u'a')},
        {QString(4097, u'a'), std::nullopt},
        {QString(2049, u'\u00e9'), std::nullopt}, // 4,098 bytes in UTF-8
    };
    for (const Row& row : rows) {
        // The trace is cut to 80 characters because the length rows hold thousands.
        SCOPED_TRACE(row.input.left(80).toStdString());
        const auto result = ArchiveManifest::normalizedPath(row.input);
        if (row.expected) {
            // A failed assertion leaves the test here, before the next line would dereference a
            // result that holds an error.
            ASSERT_TRUE(result);
            EXPECT_EQ(*result, *row.expected);
        } else {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error(), ArchiveManifestError::unsafeOrEncrypted);
        }
    }
}

TEST(ArchiveManifest, buildsEntriesWithImpliedParentsAndRoot)
{
    // The folder photos is not listed and appears because files lie below it. photos/2024 is both
    // implied by a.jpg and listed, which still gives one entry. The __MACOSX, .DS_Store and "._"
    // entries vanish, and the folder listed with size 99 ends up with size 0.
    const ArchiveManifest manifest = manifestOf({file(u"./photos/2024/a.jpg"_s, 10),
                                                 folder(u"photos/2024/"_s),
                                                 file(u"photos/b.jpg"_s, 20),
                                                 folder(u"photos/empty/"_s),
                                                 file(u"photos/b.jpg"_s, 20), // identical duplicate
                                                 file(u"__MACOSX/photos/._a.jpg"_s),
                                                 file(u"photos/.DS_Store"_s),
                                                 file(u"photos/._b.jpg"_s),
                                                 {u"photos/sized-dir"_s, true, 99}});
    const QHash<QString, ArchiveManifestEntry> expected{
        {u"photos"_s, folder(u"photos"_s)},
        {u"photos/2024"_s, folder(u"photos/2024"_s)},
        {u"photos/2024/a.jpg"_s, file(u"photos/2024/a.jpg"_s, 10)},
        {u"photos/b.jpg"_s, file(u"photos/b.jpg"_s, 20)},
        {u"photos/empty"_s, folder(u"photos/empty"_s)},
        {u"photos/sized-dir"_s, folder(u"photos/sized-dir"_s)},
    };
    EXPECT_EQ(manifest.entries(), expected);
    // A root exists when everything that remains lies below one top-level folder. The dropped
    // __MACOSX entry therefore does not count as a second one.
    EXPECT_EQ(manifest.rootDirectory(), u"photos"_s);

    EXPECT_EQ(manifestOf({file(u"a.txt"_s), file(u"b.txt"_s)}).rootDirectory(), std::nullopt);
    EXPECT_EQ(manifestOf({file(u"only.txt"_s)}).rootDirectory(), std::nullopt); // a single file is no root folder
    EXPECT_EQ(manifestOf({file(u"a/x"_s), file(u"b/y"_s)}).rootDirectory(), std::nullopt);
}

// One bad entry refuses the whole list, as with "../evil" beside a harmless file, so a caller gets
// no partial manifest.
TEST(ArchiveManifest, refusesArchivesThatCannotBeExtractedFaithfully)
{
    struct Row
    {
        const char* name;
        QList<ArchiveManifestEntry> entries;
        ArchiveManifestError expected;
    };
    // No folder is listed here. The 100 implied parents bring the total to 10,100, which shows
    // that the limit counts entries after parents are added.
    QList<ArchiveManifestEntry> tooMany;
    for (int index = 0; index < 100; ++index)
        for (int inner = 0; inner < 100; ++inner)
            tooMany.append(file(QStringLiteral("d%1/f%2").arg(index).arg(inner))); // 10,000 files + 100 folders
    // Identical duplicates are accepted in the test above, but one path with two sizes or two
    // kinds is a contradiction. Names that differ just in letter case would collide on a file
    // system that ignores case. A list without a real file is unreadable, even when an ordinary
    // empty folder remains in it.
    const Row rows[] = {
        {"letter case only", {file(u"Readme.txt"_s), file(u"README.txt"_s)}, ArchiveManifestError::unsafeOrEncrypted},
        {"file and folder of one name", {file(u"a"_s), file(u"a/b"_s)}, ArchiveManifestError::unsafeOrEncrypted},
        {"file with two sizes", {file(u"a"_s, 1), file(u"a"_s, 2)}, ArchiveManifestError::unsafeOrEncrypted},
        {"file listed as folder too", {file(u"a"_s), folder(u"a"_s)}, ArchiveManifestError::unsafeOrEncrypted},
        {"escaping path", {file(u"ok"_s), file(u"../evil"_s)}, ArchiveManifestError::unsafeOrEncrypted},
        {"metadata only",
         {folder(u"__MACOSX"_s), file(u"__MACOSX/._x"_s), folder(u"empty"_s)},
         ArchiveManifestError::unreadable},
        {"nothing", {}, ArchiveManifestError::unreadable},
        {"implied parents past the limit", tooMany, ArchiveManifestError::limitExceeded},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto manifest = ArchiveManifest::make(row.entries);
        ASSERT_FALSE(manifest);
        EXPECT_EQ(manifest.error(), row.expected);
    }
}

// Paths are compared after composing, so both spellings fall on one key. The equal sizes matter,
// since one path with two sizes is refused.
TEST(ArchiveManifest, composedAndDecomposedNamesAreOneEntry)
{
    const auto manifest = ArchiveManifest::make({file(u"Cafe\u0301.txt"_s, 3), file(u"Caf\u00e9.txt"_s, 3)});
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->entries().keys(), QStringList{u"Caf\u00e9.txt"_s});
}

// The first alias is the name without its last extension. A second follows if that ends in a space
// and a positive number in parentheses: "photos (2).zip" gives "photos (2)", then "photos". One
// such suffix is removed, so "a (1) (12).7z" stops at "a (1)". Zero, a missing space and a number
// too large to hold give no second alias.
TEST(ArchiveManifest, derivesStemAliasesFromArchiveNames)
{
    struct Row
    {
        QString archive;
        QStringList aliases;
    };
    const Row rows[] = {
        {u"photos.zip"_s, {u"photos"_s}},
        {u"photos.tar.gz"_s, {u"photos.tar"_s}},
        {u"photos (2).zip"_s, {u"photos (2)"_s, u"photos"_s}},
        {u"photos (0).zip"_s, {u"photos (0)"_s}},
        {u"photos (x).zip"_s, {u"photos (x)"_s}},
        {u"photos ().zip"_s, {u"photos ()"_s}},
        {u"photos(2).zip"_s, {u"photos(2)"_s}},
        {u"a (1) (12).7z"_s, {u"a (1) (12)"_s, u"a (1)"_s}},
        {u"photos (99999999999999999999999).zip"_s, {u"photos (99999999999999999999999)"_s}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.archive.toStdString());
        EXPECT_EQ(ArchiveManifest::archiveStemAliases(row.archive), row.aliases);
    }
}

// A folder matches under the plain name or with a copy number after one space, bare or in
// parentheses. The number is read by value: 007 passes as 7, while 0 and 1000 fall outside the
// range. Letter case must agree.
TEST(ArchiveManifest, matchesOutputFolderNames)
{
    struct Row
    {
        QString name;
        bool matches;
    };
    const Row rows[] = {
        {u"photos"_s, true},       {u"photos 2"_s, true},     {u"photos (3)"_s, true},  {u"photos 999"_s, true},
        {u"photos (999)"_s, true}, {u"photos 007"_s, true},   {u"photos 0"_s, false},   {u"photos 1000"_s, false},
        {u"photos-2"_s, false},    {u"photos copy"_s, false}, {u"photos (x)"_s, false}, {u"photos ()"_s, false},
        {u"photos (2"_s, false},   {u"photos  2"_s, false},   {u"photo"_s, false},      {u"Photos"_s, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        EXPECT_EQ(ArchiveManifest::matchesOutputName(row.name, u"photos"_s), row.matches);
    }
    // The folder name is composed before the comparison, so a decomposed name on disk still
    // matches.
    EXPECT_TRUE(ArchiveManifest::matchesOutputName(u"Cafe\u0301 2"_s, u"Caf\u00e9"_s));
}

TEST(ArchiveManifest, matchesFoldersExactlyAfterDroppingMetadata)
{
    // Three shapes are needed: a root with one file, files without a root, and a root whose name
    // differs from its archive's.
    const ArchiveManifest photos = manifestOf({file(u"photos/a.jpg"_s, 5)});
    const ArchiveManifest loose = manifestOf({file(u"a.jpg"_s, 5), file(u"b.jpg"_s, 6)});
    const ArchiveManifest backup = manifestOf({folder(u"Project"_s), file(u"Project/src/main.c"_s, 100)});
    const QList<ArchiveManifestEntry> photoTree{file(u"a.jpg"_s, 5)};

    struct Row
    {
        const char* name;
        // Rows borrow the manifests above, which must outlive the table.
        const ArchiveManifest* manifest;
        QString archive;
        QString folder;
        QList<ArchiveManifestEntry> tree;
        bool matches;
    };
    // Tree paths are relative to the folder itself, so photos/a.jpg in the archive meets a.jpg in
    // the folder photos. The root may also sit whole inside a folder named after the archive:
    // backup/Project/src matches backup.zip, but Project/Project/src does not. Implied folders
    // count as well, so src/main.c without an entry for src fails.
    const Row rows[] = {
        {"root folder", &photos, u"photos.zip"_s, u"photos"_s, photoTree, true},
        {"numbered copy", &photos, u"photos.zip"_s, u"photos 2"_s, photoTree, true},
        {"parenthesised copy", &photos, u"photos.zip"_s, u"photos (3)"_s, photoTree, true},
        {"metadata ignored",
         &photos,
         u"photos.zip"_s,
         u"photos"_s,
         {file(u"a.jpg"_s, 5), file(u".DS_Store"_s, 6148), file(u"._a.jpg"_s, 4096), folder(u"__MACOSX"_s)},
         true},
        {"extra file", &photos, u"photos.zip"_s, u"photos"_s, {file(u"a.jpg"_s, 5), file(u"b.jpg"_s, 1)}, false},
        {"missing file", &loose, u"photos.zip"_s, u"photos"_s, {file(u"a.jpg"_s, 5)}, false},
        {"different size", &photos, u"photos.zip"_s, u"photos"_s, {file(u"a.jpg"_s, 6)}, false},
        {"folder in place of file", &photos, u"photos.zip"_s, u"photos"_s, {folder(u"a.jpg"_s)}, false},
        {"unrelated name", &photos, u"photos.zip"_s, u"pictures"_s, photoTree, false},
        {"copy word", &photos, u"photos.zip"_s, u"photos copy"_s, photoTree, false},
        {"root nested in archive-named folder",
         &photos,
         u"photos.zip"_s,
         u"photos"_s,
         {folder(u"photos"_s), file(u"photos/a.jpg"_s, 5)},
         true},
        {"root nested in root-named folder",
         &backup,
         u"backup.zip"_s,
         u"Project"_s,
         {folder(u"Project"_s), folder(u"Project/src"_s), file(u"Project/src/main.c"_s, 100)},
         false},
        {"loose into named folder",
         &loose,
         u"photos (2).zip"_s,
         u"photos"_s,
         {file(u"a.jpg"_s, 5), file(u"b.jpg"_s, 6)},
         true},
        {"loose into copy-named folder",
         &loose,
         u"photos (2).zip"_s,
         u"photos (2)"_s,
         {file(u"a.jpg"_s, 5), file(u"b.jpg"_s, 6)},
         true},
        {"root under its own name",
         &backup,
         u"backup.zip"_s,
         u"Project"_s,
         {folder(u"src"_s), file(u"src/main.c"_s, 100)},
         true},
        {"root under the archive name",
         &backup,
         u"backup.zip"_s,
         u"backup"_s,
         {folder(u"src"_s), file(u"src/main.c"_s, 100)},
         true},
        {"root whole inside archive-named folder",
         &backup,
         u"backup.zip"_s,
         u"backup"_s,
         {folder(u"Project"_s), folder(u"Project/src"_s), file(u"Project/src/main.c"_s, 100)},
         true},
        {"root missing its folder", &backup, u"backup.zip"_s, u"Project"_s, {file(u"src/main.c"_s, 100)}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.manifest->matches(treeOf(row.tree), row.folder, row.archive), row.matches);
    }
}
