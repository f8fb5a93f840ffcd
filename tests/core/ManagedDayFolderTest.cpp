/*
 * Checks the validity rules of a day folder record, from its parts to the whole. Date identifiers
 * and relative paths are tested alone first, then the combinations of pending path, destination
 * identity and absence flag that a record may hold during a migration.
 */
#include "core/ManagedDayFolder.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(ManagedDayFolderTest, DateIdentifierRules)
{
    struct Row
    {
        QString text;
        bool valid;
    };
    // Shape and calendar both count: 2024 is a leap year and 2023 is not, April ends on the 30th,
    // and year 0 is refused. Full-width digits are digits to Unicode-aware checks, and "+024"
    // could pass as a number, so each place needs an ASCII digit.
    const Row rows[] = {
        {QStringLiteral("2024-05-03"), true},      {QStringLiteral("2024-02-29"), true},
        {QStringLiteral("0001-01-01"), true},      {QStringLiteral("9999-12-31"), true},
        {QStringLiteral("2023-02-29"), false},     {QStringLiteral("2024-04-31"), false},
        {QStringLiteral("0000-01-01"), false},     {QStringLiteral("2024-13-01"), false},
        {QStringLiteral("2024-00-10"), false},     {QStringLiteral("2024-5-03"), false},
        {QStringLiteral("2024/05/03"), false},     {QStringLiteral("2024-05-03 "), false},
        {QStringLiteral("２０２４-05-03"), false}, // digits outside ASCII
        {QStringLiteral("+024-05-03"), false},     {QString(), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(ManagedDayFolder::isValidDateIdentifier(row.text), row.valid);
    }
}

TEST(ManagedDayFolderTest, RelativePathRules)
{
    struct Row
    {
        QString text;
        bool valid;
    };
    // Paths are judged component by component. "..x" and "y.." merely contain dots and pass; a
    // component that is exactly "." or ".." fails, as does an empty one, which a leading, trailing
    // or doubled slash produces.
    const Row rows[] = {
        {QStringLiteral("2024-05/03"), true},
        {QStringLiteral("Year 2023/Month 2023-04/Day 2023-04-05"), true},
        {QStringLiteral("..x/y.."), true},
        {QStringLiteral("2024/05//03"), false},
        {QStringLiteral("./x"), false},
        {QStringLiteral("a/.."), false},
        {QStringLiteral("/a"), false},
        {QStringLiteral("a/"), false},
        {QString(), false},
        {QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(ManagedDayFolder::isValidRelativePath(row.text), row.valid);
    }
}

TEST(ManagedDayFolderTest, PendingMigrationHasExactlyThreeShapes)
{
    // Fixes the date, path and identity so that validity depends on the three migration values
    // alone.
    const auto folder = [](std::optional<QString> pending, std::optional<QString> destination, bool absent) {
        return ManagedDayFolder(QStringLiteral("2024-05-03"), QStringLiteral("Day 2024-05-03"),
                                QStringLiteral("v2:x:1"), std::move(pending), std::move(destination), absent);
    };
    const QString target = QStringLiteral("Month 2024-05/Day 2024-05-03");
    // The valid shapes are no migration, a target whose destination was absent, and a target with
    // the destination's identity.
    EXPECT_TRUE(folder(std::nullopt, std::nullopt, false).isValid());
    EXPECT_TRUE(folder(target, std::nullopt, true).isValid());
    EXPECT_TRUE(folder(target, QStringLiteral("v2:x:2"), false).isValid());

    // A target needs exactly one of the two destination facts, and without a target neither may be
    // set.
    EXPECT_FALSE(folder(target, std::nullopt, false).isValid());
    EXPECT_FALSE(folder(target, QStringLiteral("v2:x:2"), true).isValid());
    EXPECT_FALSE(folder(std::nullopt, std::nullopt, true).isValid());
    EXPECT_FALSE(folder(std::nullopt, QStringLiteral("v2:x:2"), false).isValid());
    EXPECT_FALSE(folder(QStringLiteral("a//b"), std::nullopt, true).isValid());
    // An empty string is a value that is present, unlike nullopt, but it does not count as an
    // identity.
    EXPECT_FALSE(folder(target, QString(), false).isValid());

    ManagedDayFolder renamed = folder(std::nullopt, std::nullopt, false);
    // Changing the id alone breaks the record, because the rest of it still stands for 2024-05-03.
    renamed.id = QStringLiteral("2024-05-04");
    EXPECT_FALSE(renamed.isValid());
}

} // namespace
} // namespace quorvel
