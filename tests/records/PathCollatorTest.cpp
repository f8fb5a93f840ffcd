#include "records/PathCollator.h"

#include <gtest/gtest.h>

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace quorvel {
namespace {

// The file browser's collation as Qt gives it: the order the scan has always had.
QCollator referenceCollator(QLocale locale)
{
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

// ASCII texts built to find where a weight per character and numbers by value could go wrong:
// every character alone, digit runs with leading zeros, numbers longer than the collator reads
// in one part, ignorable control characters inside numbers, case, punctuation and separators.
std::vector<std::string> asciiCorpus()
{
    std::vector<std::string> texts;
    for (int byte = 1; byte < 0x80; ++byte) {
        texts.emplace_back(1, char(byte));
        texts.push_back(std::string("a") + char(byte) + "1");
    }
    for (const char* text : {"file1",
                             "file01",
                             "file001",
                             "file10",
                             "file2",
                             "File2",
                             "FILE2",
                             "file2a",
                             "file2 a",
                             "file2-a",
                             "file-2",
                             "file 2",
                             "file_2",
                             "file.2",
                             "file/2",
                             "file/10",
                             "file 10/x",
                             "file10/x",
                             "file1/0",
                             "0",
                             "00",
                             "000",
                             "01",
                             "1",
                             "a0b",
                             "a00b",
                             "a\x01"
                             "1",
                             "a1\x01"
                             "2",
                             "a12",
                             "a1\x7f"
                             "2",
                             "a\t1",
                             "Report 9 (1).pdf",
                             "Report 10 (1).pdf",
                             "Report 9(1).pdf",
                             "2024-05/03/report.pdf",
                             "2024-05/9/x",
                             "2024-05/10/x",
                             ".hidden",
                             "..x",
                             "a.b.c",
                             "a..b",
                             "~x",
                             "$x",
                             "#x",
                             "x#",
                             "x$",
                             "x y",
                             "x  y",
                             "xy",
                             "x\ty",
                             "apple",
                             "Apple",
                             "APPLE",
                             "apples",
                             "apple s",
                             "apple-s",
                             "apple's",
                             "I",
                             "i",
                             "ch",
                             "cz",
                             "h",
                             "aa",
                             "ab",
                             "w",
                             "v"}) {
        texts.emplace_back(text);
    }
    // Numbers past the length the collator reads in one part (254 digits), with leading zeros.
    for (const int length : {253, 254, 255, 260, 508, 509}) {
        texts.push_back("n" + std::string(std::size_t(length), '9'));
        texts.push_back("n" + std::string(std::size_t(length), '1') + "x");
        texts.push_back("n" + std::string(254, '1') + std::string(std::size_t(std::max(length - 254, 0)), '0') + "5");
        texts.push_back("n00" + std::string(std::size_t(length), '7'));
    }
    std::mt19937 random(20241218);
    const std::string alphabet = "0000011112223456789aAbBcCdeEfhHiIsSvwxyzZ ._-/()[]#~'\t\x01\x7f";
    std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(1, 14);
    for (int i = 0; i < 900; ++i) {
        std::string text;
        for (int n = length(random); n > 0; --n)
            text.push_back(alphabet[letter(random)]);
        texts.push_back(text);
    }
    return texts;
}

// Texts the collator has to read itself: accents, composed and decomposed forms, other scripts.
std::vector<std::string> nonAsciiCorpus()
{
    std::vector<std::string> texts;
    for (const char* text : {"\xc3\xa9t\xc3\xa9",
                             "e\xcc\x81t\xc3\xa9",
                             "ete",
                             "Ete",
                             "\xc3\x84pfel",
                             "A\xcc\x88pfel",
                             "apfel",
                             "Apfel",
                             "\xe4\xb8\x8b\xe8\xbd\xbd",
                             "\xe4\xb8\x8b\xe8\xbd\xbd 2",
                             "\xe4\xb8\x8b\xe8\xbd\xbd 10",
                             "\xc4\xb1",
                             "\xc4\xb0",
                             "stra\xc3\x9f"
                             "e",
                             "strasse",
                             "\xef\xbc\x91\xef\xbc\x90",
                             "\xd9\xa1\xd9\xa2",
                             "\xf0\x9f\x93\x81 file",
                             "\xc3\xa5",
                             "\xc3\xb8",
                             "\xc5\xbe",
                             "z\xcc\x8c"}) {
        texts.emplace_back(text);
        texts.push_back(std::string("dir 2/") + text + " 9");
        texts.push_back(std::string("dir 10/") + text + " 10");
    }
    return texts;
}

class PathCollatorTest : public testing::TestWithParam<const char*>
{
};

// The directly collated order of ASCII text is the collator's, pair by pair, and for a mix of
// ASCII and other text the sort keys take over where needed, with the same result; the locales
// include some whose rules rule out the direct way (contractions such as Czech "ch").
TEST_P(PathCollatorTest, CollatesEveryPairAsTheFileBrowserCollationDoes)
{
    const QLocale locale(QString::fromLatin1(GetParam()));
    const QCollator reference = referenceCollator(locale);
    const PathCollator collator(locale);

    std::vector<std::string> texts = asciiCorpus();
    const std::size_t asciiCount = texts.size();
    for (std::string& text : nonAsciiCorpus())
        texts.push_back(std::move(text));

    std::vector<QCollatorSortKey> referenceKeys;
    std::vector<std::string> keys(texts.size());
    std::vector<std::string> directKeys(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        referenceKeys.push_back(reference.sortKey(QString::fromUtf8(texts[i].data(), qsizetype(texts[i].size()))));
        collator.appendSortKey(texts[i], keys[i]);
        if (collator.collatesDirectly(texts[i]))
            collator.appendDirectKey(texts[i], directKeys[i]);
    }

    int mismatches = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t j = 0; j < texts.size(); ++j) {
            const int expected = sign(referenceKeys[i].compare(referenceKeys[j]));
            const bool direct = collator.collatesDirectly(texts[i]) && collator.collatesDirectly(texts[j]);
            const int scanned = sign(direct ? collator.collateDirectly(texts[i], texts[j]) : keys[i].compare(keys[j]));
            const int collated = sign(collator.collate(texts[i], texts[j]));
            const int keyed = direct ? sign(directKeys[i].compare(directKeys[j])) : expected;
            if ((scanned != expected || collated != expected || keyed != expected) && ++mismatches <= 10)
                ADD_FAILURE() << "\"" << texts[i] << "\" vs \"" << texts[j] << "\": expected " << expected
                              << ", direct " << scanned << ", collate " << collated << ", direct keys " << keyed;
            // The whole order breaks collation ties by bytes.
            const int whole = sign(collator.compare(texts[i], texts[j]));
            const int bytes = sign(texts[i].compare(texts[j]));
            if (whole != (expected != 0 ? expected : bytes) && ++mismatches <= 10)
                ADD_FAILURE() << "\"" << texts[i] << "\" vs \"" << texts[j] << "\": whole order " << whole;
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_FALSE(collator.collatesDirectly(texts.back()));
    EXPECT_GT(asciiCount, 1000u);
}

INSTANTIATE_TEST_SUITE_P(Locales, PathCollatorTest,
                         testing::Values("C", "en_US", "de_DE", "fr_CA", "sv_SE", "tr_TR", "zh_CN", "ja_JP", "cs_CZ",
                                         "da_DK"));

// The direct way is what makes the common case cheap: it must be taken where the rules allow it,
// and left where a locale joins ASCII letters (Czech "ch", Danish "aa").
TEST(PathCollatorDirectTest, TakenWhereTheLocaleAllowsIt)
{
    struct Row
    {
        const char* locale;
        bool direct;
    };
    for (const Row& row : {Row{"C", true}, Row{"en_US", true}, Row{"de_DE", true}, Row{"zh_CN", true},
                           Row{"cs_CZ", false}, Row{"da_DK", false}}) {
        SCOPED_TRACE(row.locale);
        const PathCollator collator{QLocale(QString::fromLatin1(row.locale))};
        EXPECT_EQ(collator.collatesDirectly("Day 2024-05-03/report 10.pdf"), row.direct);
        EXPECT_FALSE(collator.collatesDirectly("\xe4\xb8\x8b\xe8\xbd\xbd/report.pdf"));
    }
}

} // namespace
} // namespace quorvel
