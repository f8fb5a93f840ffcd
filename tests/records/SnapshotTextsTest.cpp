/*
 * Checks that an identity and a UTF-8 path are packed into three strings that behave like any
 * other QString. The file name is the part of the path after the last slash, or the whole path if
 * there is none. The first test reads the packed texts back, and the second changes them to show
 * that neither the other texts nor a copy is affected.
 */
#include "records/SnapshotTexts.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel {
namespace {

TEST(SnapshotTextsTest, PacksIdentityPathAndNameThatReadAsOrdinaryTexts)
{
    struct Row
    {
        const char* path;
        QString expectedPath;
        QString expectedName;
    };
    // The rows cover a path without a folder, nested folders, letters of several UTF-8 bytes, and
    // a character that takes four bytes in UTF-8 but two units in UTF-16, where a wrong length
    // would show.
    const Row rows[] = {
        {"report.pdf", QStringLiteral("report.pdf"), QStringLiteral("report.pdf")},
        {"Day 2024-05-03/sub/report.pdf", QStringLiteral("Day 2024-05-03/sub/report.pdf"),
         QStringLiteral("report.pdf")},
        {"下载/Äpfel 2.txt", QStringLiteral("下载/Äpfel 2.txt"), QStringLiteral("Äpfel 2.txt")},
        {"emoji/\xf0\x9f\x93\x81.bin", QStringLiteral("emoji/📁.bin"), QStringLiteral("📁.bin")},
        {".hidden", QStringLiteral(".hidden"), QStringLiteral(".hidden")},
    };
    const QString identity = QStringLiteral("v2:0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0:123456789");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        const SnapshotTexts texts = SnapshotTexts::pack(identity, row.path);
        EXPECT_EQ(texts.identity, identity);
        EXPECT_EQ(texts.relativePath, row.expectedPath);
        EXPECT_EQ(texts.fileName, row.expectedName);
        // Each text ends where Qt's terminator says it does, for code that reads it as a C string.
        for (const QString* text : {&texts.identity, &texts.relativePath, &texts.fileName}) {
            EXPECT_EQ(QStringView(*text).utf16()[text->size()], u'\0');
            // Without a length, fromUtf16 reads up to the first zero, so a missing terminator
            // would make the text run on past its end.
            EXPECT_EQ(QString::fromUtf16(QStringView(*text).utf16()), *text);
        }
        EXPECT_EQ(texts.relativePath.toUtf8(), QByteArray(row.path));
    }
}

TEST(SnapshotTextsTest, ChangingOneTextLeavesTheOthersIntact)
{
    SnapshotTexts texts = SnapshotTexts::pack(u"v2:abc:42", "folder/name.txt");
    SnapshotTexts copy = texts;

    // Three kinds of change are tried: growing a text, writing one character, and replacing one of
    // the same length. Each must detach first, or copy would change as well.
    texts.identity.append(QStringLiteral("-changed"));
    texts.fileName[0] = u'N';
    texts.relativePath.replace(u'/', u'|');
    EXPECT_EQ(texts.identity, QStringLiteral("v2:abc:42-changed"));
    EXPECT_EQ(texts.fileName, QStringLiteral("Name.txt"));
    EXPECT_EQ(texts.relativePath, QStringLiteral("folder|name.txt"));
    EXPECT_EQ(copy.identity, QStringLiteral("v2:abc:42"));
    EXPECT_EQ(copy.relativePath, QStringLiteral("folder/name.txt"));
    EXPECT_EQ(copy.fileName, QStringLiteral("name.txt"));

    // The last holder of the block may grow a text in place without harming anything else.
    copy.relativePath = QString();
    // With the other two texts dropped, identity alone still holds the block when it grows.
    copy.fileName = QString();
    copy.identity.append(QStringLiteral(":more"));
    EXPECT_EQ(copy.identity, QStringLiteral("v2:abc:42:more"));
}

} // namespace
} // namespace quorvel
