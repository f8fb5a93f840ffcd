/*
 * Fixes the category that a file name is given and the texts by which history enums are written
 * and read back. Classification is checked from names alone, with no file created, through
 * category() and the extension() rule. The enum tests pair rawValue() with the parsing functions
 * in both directions, then compare selected texts literally.
 */
#include "records/FileTypeClassifier.h"
#include "records/HistoryClassification.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(FileTypeClassifierTest, ClassifiesNamesByFixedSetsThenMimeFamilies)
{
    struct Row
    {
        const char16_t* name;
        HistoryFileCategory expected;
    };
    // The results unknown and other differ: unknown is for names without a usable extension, other
    // for an extension that fits no family. So "xyz123" is unknown but "file.xyz123" is other. The
    // leading dot of ".bashrc" does not start an extension. Order matters where families overlap:
    // spreadsheets such as "data.xlsx" must be caught as data before the document family is tried.
    const Row rows[] = {
        // No usable extension.
        {u"README", HistoryFileCategory::unknown},
        {u"trailing.", HistoryFileCategory::unknown},
        {u".bashrc", HistoryFileCategory::unknown},
        {u"", HistoryFileCategory::unknown},
        // Fixed sets, any case; they win over the MIME database (html is text, xml/json are text-like,
        // iso and img would otherwise be disk images of other families).
        {u"Setup.DMG", HistoryFileCategory::diskImage},
        {u"ubuntu.iso", HistoryFileCategory::diskImage},
        {u"Installer.pkg", HistoryFileCategory::application},
        {u"archive.tar.gz", HistoryFileCategory::archive},
        {u"bundle.7Z", HistoryFileCategory::archive},
        {u"index.html", HistoryFileCategory::code},
        {u"main.RS", HistoryFileCategory::code},
        {u"feed.xml", HistoryFileCategory::data},
        {u"table.csv", HistoryFileCategory::data},
        {u"dir/sub/config.yaml", HistoryFileCategory::data},
        // MIME database, in the order image, audio, video, archive, font, code, data, document.
        {u"Photo.JPG", HistoryFileCategory::image},
        {u"drawing.svg", HistoryFileCategory::image},
        {u"song.mp3", HistoryFileCategory::audio},
        {u"voice.flac", HistoryFileCategory::audio},
        {u"Movie.mkv", HistoryFileCategory::video},
        {u"clip.mp4", HistoryFileCategory::video},
        {u"backup.zst", HistoryFileCategory::archive},
        {u"initrd.cpio", HistoryFileCategory::archive},
        {u"Font.TTF", HistoryFileCategory::font},
        {u"web.woff2", HistoryFileCategory::font},
        {u"tool.pl", HistoryFileCategory::code},
        {u"data.xlsx", HistoryFileCategory::data},
        {u"sheet.ods", HistoryFileCategory::data},
        {u"legacy.xls", HistoryFileCategory::data},
        {u"report.pdf", HistoryFileCategory::document},
        {u"slides.pptx", HistoryFileCategory::document},
        {u"notes.txt", HistoryFileCategory::document},
        {u"letter.docx", HistoryFileCategory::document},
        {u"book.epub", HistoryFileCategory::document},
        // Known to the database but in no family, or unknown altogether.
        {u"program.exe", HistoryFileCategory::other},
        {u"xyz123", HistoryFileCategory::unknown},
        {u"file.xyz123", HistoryFileCategory::other},
    };
    for (const Row& row : rows) {
        const QString name = QString::fromUtf16(row.name);
        SCOPED_TRACE(name.toStdString());
        // Comparing the raw texts instead of the enum values makes a mismatch print readable
        // category names.
        EXPECT_EQ(rawValue(FileTypeClassifier::category(name)).toStdString(), rawValue(row.expected).toStdString());
    }
}

TEST(FileTypeClassifierTest, ExtensionIsTakenFromTheLastComponentOnly)
{
    // The dot in "a.dir" belongs to a directory and must not count. In the other names only the
    // text after the last dot is taken, in lower case, so "Archive.TAR.GZ" gives "gz" and not
    // "tar.gz".
    EXPECT_EQ(FileTypeClassifier::extension(u"a.dir/README"), QString());
    EXPECT_EQ(FileTypeClassifier::extension(u"/x/y/Archive.TAR.GZ"), QStringLiteral("gz"));
    EXPECT_EQ(FileTypeClassifier::extension(u"..hidden.Zip"), QStringLiteral("zip"));
}

TEST(HistoryClassificationTest, RawTextsRoundTripExactly)
{
    // The loops run over the complete lists, so a value added to a list also needs a raw text that
    // parses back to it. Two values sharing one text would fail here, since parsing can return
    // only one of them.
    for (HistoryFileCategory category : allHistoryFileCategories)
        EXPECT_EQ(historyFileCategory(rawValue(category)), category);
    for (HistoryOperationTrigger trigger : allHistoryOperationTriggers)
        EXPECT_EQ(historyOperationTrigger(rawValue(trigger)), trigger);
    for (HistoryOperationKind kind : allHistoryOperationKinds)
        EXPECT_EQ(historyOperationKind(rawValue(kind)), kind);

    // The round trip above would still pass if writing and parsing changed together, so some
    // spellings are fixed literally. Raw texts are stored in the history database, and rows
    // already written would no longer match a changed spelling.
    EXPECT_EQ(rawValue(HistoryFileCategory::diskImage), QStringLiteral("disk_image"));
    EXPECT_EQ(rawValue(HistoryOperationTrigger::legacyImport), QStringLiteral("legacy_import"));
    EXPECT_EQ(rawValue(HistoryOperationKind::managedFolderMigration), QStringLiteral("managed_folder_migration"));
    EXPECT_EQ(displayName(HistoryFileCategory::application), QStringLiteral("应用与安装包"));
    EXPECT_EQ(displayName(HistoryOperationTrigger::manualDeep), QStringLiteral("深度整理"));
    EXPECT_EQ(systemImage(HistoryFileCategory::code), QStringLiteral("chevron.left.forwardslash.chevron.right"));

    // Parsing is exact: different case, another separator, a trailing blank or an empty text gives
    // no value instead of a nearest match or a default.
    for (const char16_t* text : {u"Image", u"disk-image", u"diskImage", u"", u"image "})
        EXPECT_FALSE(historyFileCategory(text).has_value()) << QString::fromUtf16(text).toStdString();
    EXPECT_FALSE(historyOperationTrigger(u"Automatic_download").has_value());
    EXPECT_FALSE(historyOperationKind(u"fileMove").has_value());
}

} // namespace
} // namespace quorvel
