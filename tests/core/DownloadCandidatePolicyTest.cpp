#include "core/DownloadCandidatePolicy.h"
#include "core/BrowserPlaceholderRule.h"
#include "core/TopLevelFileSnapshot.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(DownloadCandidatePolicyTest, SuffixesAreLoweredAndOrderedLongestFirst)
{
    EXPECT_EQ(DownloadCandidatePolicy::browserTemporarySuffixes(),
              (QStringList{QStringLiteral(".crdownload"), QStringLiteral(".download"), QStringLiteral(".part"),
                           QStringLiteral(".tmp")}));
    // The input is mixed in case and out of order. Lengths 11, 5 and 4 settle the first three
    // places; ".b" and ".a" tie at 2 and come out alphabetically, although ".b" was passed first.
    const DownloadCandidatePolicy policy({QStringLiteral(".TMP"), QStringLiteral(".b"), QStringLiteral(".Part"),
                                          QStringLiteral(".a"), QStringLiteral(".crdownload")});
    EXPECT_EQ(policy.temporarySuffixes(),
              (QStringList{QStringLiteral(".crdownload"), QStringLiteral(".part"), QStringLiteral(".tmp"),
                           QStringLiteral(".a"), QStringLiteral(".b")}));
}

TEST(DownloadCandidatePolicyTest, EligibilityTable)
{
    struct Row
    {
        const char16_t* name;
        bool hidden;
        bool directory;
        bool eligible;
    };
    // Mixed-case names meet lowered suffixes here: "x.TMP" has to match ".tmp". The match also
    // needs the dot, so "parts.zip" and "tmp" stay eligible.
    const Row rows[] = {
        {u"report.pdf", false, false, true},
        {u"report.pdf.crdownload", false, false, false},
        {u"Movie.MKV.Part", false, false, false},
        {u"x.TMP", false, false, false},
        {u"setup.DMG.PART", false, false, false},
        {u"page.download", false, false, false},
        {u"tmp", false, false, true},      // a bare name is not a suffix match
        {u"download", false, false, true}, // nor is this
        {u"parts.zip", false, false, true},
        {u".DS_Store", false, false, false}, // dotted even when not reported hidden
        {u"visible.txt", true, false, false},
        {u"Folder", false, true, false},
        {u"文件.pdf", false, false, true},
    };
    const DownloadCandidatePolicy policy;
    for (const Row& row : rows) {
        // The expectation below is one source line for the whole table, so the trace is what tells
        // which name failed.
        SCOPED_TRACE(QString::fromUtf16(row.name).toStdString());
        EXPECT_EQ(policy.isEligible(QString::fromUtf16(row.name), row.hidden, row.directory), row.eligible);
    }

    // Without suffixes only the hidden, dotted and folder rules remain.
    const DownloadCandidatePolicy permissive{QStringList{}};
    EXPECT_TRUE(permissive.isEligible(QStringLiteral("a.part"), false, false));
    EXPECT_FALSE(permissive.isEligible(QStringLiteral(".a"), false, false));
    EXPECT_FALSE(permissive.isEligible(QStringLiteral("a"), false, true));
}

TEST(DownloadCandidatePolicyTest, FileCandidatesAreRegularFilesOnly)
{
    const DownloadCandidatePolicy policy;
    TopLevelFileSnapshot file;
    file.fileName = QStringLiteral("a.zip");
    file.isRegularFile = true;
    EXPECT_TRUE(policy.isFileCandidate(file));

    // The copy keeps isRegularFile true, so the refusal can come from nothing but the link flag.
    TopLevelFileSnapshot link = file;
    link.isSymbolicLink = true;
    EXPECT_FALSE(policy.isFileCandidate(link));

    TopLevelFileSnapshot socket = file;
    socket.isRegularFile = false;
    EXPECT_FALSE(policy.isFileCandidate(socket));

    // The name rules hold for snapshots as well: a regular file is still refused for its ".part"
    // ending.
    TopLevelFileSnapshot partial = file;
    partial.fileName = QStringLiteral("a.zip.part");
    EXPECT_FALSE(policy.isFileCandidate(partial));
}

TEST(BrowserPlaceholderRuleTest, PartialDownloadNamesTable)
{
    struct Row
    {
        const char16_t* partial;
        const char16_t* file;
        bool belongs;
    };
    // Traced for the first row: dropping ".part" leaves "ff.jihR-NxY.bin", which begins with "ff."
    // and ends with ".bin", so it belongs to "ff.bin". The extension is what follows the last dot,
    // which is why the infix of "archive.tar.gz" sits between "archive.tar" and ".gz".
    const Row rows[] = {
        {u"ff.jihR-NxY.bin.part", u"ff.bin", true}, // stem, random infix, extension
        {u"ff.bin.part", u"ff.bin", true},
        {u"FF.BIN.PART", u"ff.bin", false}, // the name itself is compared exactly
        {u"ff.bin.PART", u"ff.bin", true},  // the suffix in any case
        {u"archive.tar.x1Y2.gz.part", u"archive.tar.gz", true},
        {u"README.crdownload", u"README", true}, // no extension: only the whole name plus a suffix
        {u"README.x1Y2.part", u"README", false},
        {u"RsFQIhvY.bin.part", u"ff.bin", false}, // a random name belongs to no placeholder
        {u"ffmpeg.bin.part", u"ff.bin", false},
        {u"ff.bin.partial", u"ff.bin", false},
        {u"ff.jihR-NxY.bin", u"ff.bin", false}, // no temporary suffix
        {u"ff.bin.part", u"", false},
        {u".part", u".bashrc", false},
    };
    const BrowserPlaceholderRule rule;
    for (const Row& row : rows) {
        SCOPED_TRACE(QString::fromUtf16(row.partial).toStdString() + " / " +
                     QString::fromUtf16(row.file).toStdString());
        EXPECT_EQ(rule.isPartialDownloadOf(QString::fromUtf16(row.partial), QString::fromUtf16(row.file)), row.belongs);
    }
}

TEST(BrowserPlaceholderRuleTest, OnlyAnEmptyRegularFileWithAPartialNeighbourIsAPlaceholder)
{
    // The size is optional, so a known size of zero stays distinct from a size nobody could read.
    const auto item = [](const char* name, std::optional<quint64> size) {
        TopLevelFileSnapshot snapshot;
        snapshot.fileName = QString::fromUtf8(name);
        snapshot.isRegularFile = true;
        snapshot.size = size;
        return snapshot;
    };
    const TopLevelFileSnapshot placeholder = item("ff.bin", 0);
    // The listing contains the placeholder itself, as a real listing would. It has no temporary
    // suffix and so cannot serve as its own partial.
    const QList<TopLevelFileSnapshot> folder{item("notes.txt", 3), placeholder, item("ff.jihR-NxY.bin.part", 4096)};
    const BrowserPlaceholderRule rule;
    EXPECT_TRUE(rule.isPlaceholder(placeholder, folder));
    EXPECT_FALSE(rule.isPlaceholder(placeholder, {item("notes.txt", 3), placeholder}));
    // One byte is enough to make it a real file. The folder still lists "ff.bin" with size 0, so
    // the verdict has to come from the snapshot passed in.
    EXPECT_FALSE(rule.isPlaceholder(item("ff.bin", 1), folder));
    TopLevelFileSnapshot link = placeholder;
    link.isSymbolicLink = true;
    EXPECT_FALSE(rule.isPlaceholder(link, folder));
}

} // namespace
} // namespace quorvel
