#include "core/DownloadCandidatePolicy.h"
#include "core/TopLevelFileSnapshot.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(DownloadCandidatePolicyTest, SuffixesAreLoweredAndOrderedLongestFirst)
{
    EXPECT_EQ(DownloadCandidatePolicy::browserTemporarySuffixes(),
              (QStringList{QStringLiteral(".crdownload"), QStringLiteral(".download"), QStringLiteral(".part"),
                           QStringLiteral(".tmp")}));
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

    TopLevelFileSnapshot link = file;
    link.isSymbolicLink = true;
    EXPECT_FALSE(policy.isFileCandidate(link));

    TopLevelFileSnapshot socket = file;
    socket.isRegularFile = false;
    EXPECT_FALSE(policy.isFileCandidate(socket));

    TopLevelFileSnapshot partial = file;
    partial.fileName = QStringLiteral("a.zip.part");
    EXPECT_FALSE(policy.isFileCandidate(partial));
}

} // namespace
} // namespace quorvel
