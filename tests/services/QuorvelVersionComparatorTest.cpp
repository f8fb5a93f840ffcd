#include "services/QuorvelVersionComparator.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

struct VersionPair
{
    const char16_t* left;
    const char16_t* right;
    int expected; // -1: left is older, 0: equivalent, 1: left is newer
};

void PrintTo(const VersionPair& pair, std::ostream* out)
{
    *out << QString::fromUtf16(pair.left).toStdString() << " vs " << QString::fromUtf16(pair.right).toStdString();
}

class QuorvelVersionComparatorTest : public ::testing::TestWithParam<VersionPair>
{
};

int sign(std::weak_ordering order)
{
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

TEST_P(QuorvelVersionComparatorTest, ordersBothWaysRound)
{
    const VersionPair& pair = GetParam();
    const QString left = QString::fromUtf16(pair.left);
    const QString right = QString::fromUtf16(pair.right);
    EXPECT_EQ(sign(QuorvelVersionComparator::compare(left, right)), pair.expected);
    EXPECT_EQ(sign(QuorvelVersionComparator::compare(right, left)), -pair.expected);
    EXPECT_EQ(QuorvelVersionComparator::isNewer(left, right), pair.expected > 0);
    EXPECT_EQ(sign(QuorvelVersionComparator::compare(left, left)), 0);
}

INSTANTIATE_TEST_SUITE_P(
    DottedVersions, QuorvelVersionComparatorTest,
    ::testing::Values(
        // Numbers, not texts.
        VersionPair{u"1.10", u"1.9", 1}, VersionPair{u"2", u"10", -1}, VersionPair{u"1.2.10", u"1.2.9", 1},
        VersionPair{u"0.9.99", u"1.0", -1}, VersionPair{u"100", u"99", 1},
        // Missing and empty parts are 0; leading zeros and surrounding spaces do not count.
        VersionPair{u"1.0", u"1", 0}, VersionPair{u"1.0.0", u"1", 0}, VersionPair{u"1.0.1", u"1", 1},
        VersionPair{u"1..2", u"1.0.2", 0}, VersionPair{u"01.002", u"1.2", 0}, VersionPair{u" 1.2 ", u"1.2", 0},
        VersionPair{u"", u"0", 0}, VersionPair{u"", u"0.0.1", -1},
        // Numbers longer than any machine integer.
        VersionPair{u"123456789012345678901234567890", u"123456789012345678901234567889", 1},
        VersionPair{u"1.000000000000000000000000000002", u"1.2", 0},
        // A suffix comes before the bare number, after the number below it.
        VersionPair{u"2b", u"2", -1}, VersionPair{u"2b", u"1", 1}, VersionPair{u"2rc1", u"2rc2", -1},
        VersionPair{u"1.0b1", u"1.0", -1}, VersionPair{u"2a", u"2b", -1},
        // A part without digits comes before every number.
        VersionPair{u"1.beta", u"1.0", -1}, VersionPair{u"1.beta", u"1", -1}, VersionPair{u"1.alpha", u"1.beta", -1},
        VersionPair{u"未知", u"0", -1}, VersionPair{u"1.x", u"1.x", 0}, VersionPair{u"B", u"a", -1}));

} // namespace
} // namespace quorvel
