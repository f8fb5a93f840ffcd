/*
 * Compares two version texts by splitting both at the dots and ordering the pieces pairwise until
 * one pair differs. Each piece is parsed into a number and a suffix that are views into the
 * caller's text, so nothing is copied and no number is converted to an integer.
 */
#include "services/QuorvelVersionComparator.h"

#include <QList>

#include <algorithm>

namespace quorvel {

namespace {

bool isAsciiDigit(QChar character)
{
    return character >= u'0' && character <= u'9';
}

std::weak_ordering codeUnitOrder(QStringView left, QStringView right)
{
    return left.compare(right, Qt::CaseSensitive) <=> 0;
}

// One dot-separated piece: its leading number (without leading zeros) and what follows it.
struct VersionPart
{
    bool hasNumber = true;
    QStringView digits;
    QStringView suffix;

    static VersionPart parse(QStringView text)
    {
        qsizetype digitCount = 0;
        while (digitCount < text.size() && isAsciiDigit(text[digitCount]))
            ++digitCount;
        // Empty text passes this test and becomes a number without digits, the same form that "0"
        // and "00" take once their zeros are stripped. "007b" gives digits "7" and suffix "b".
        if (digitCount == 0 && !text.isEmpty())
            return {false, {}, text};
        QStringView digits = text.first(digitCount);
        while (!digits.isEmpty() && digits.front() == u'0')
            digits = digits.sliced(1);
        return {true, digits, text.sliced(digitCount)};
    }
};

std::weak_ordering compareNumbers(QStringView left, QStringView right)
{
    // Relies on leading zeros being gone: the longer number is then the larger, so "10" beats "9"
    // by 2 digits to 1. Equal lengths compare digit by digit, which cannot overflow.
    if (left.size() != right.size())
        return left.size() <=> right.size();
    return codeUnitOrder(left, right);
}

std::weak_ordering compareParts(const VersionPart& left, const VersionPart& right)
{
    // false orders before true, so the part without a number comes first.
    if (left.hasNumber != right.hasNumber)
        return left.hasNumber <=> right.hasNumber;
    if (!left.hasNumber)
        return codeUnitOrder(left.suffix, right.suffix);
    if (const auto numbers = compareNumbers(left.digits, right.digits); numbers != 0)
        return numbers;
    // A suffix marks something before the bare number.
    if (left.suffix.isEmpty() != right.suffix.isEmpty())
        return left.suffix.isEmpty() <=> right.suffix.isEmpty();
    return codeUnitOrder(left.suffix, right.suffix);
}

} // namespace

std::weak_ordering QuorvelVersionComparator::compare(QStringView left, QStringView right)
{
    const QList<QStringView> leftParts = left.trimmed().split(u'.');
    const QList<QStringView> rightParts = right.trimmed().split(u'.');
    const qsizetype count = std::max(leftParts.size(), rightParts.size());
    for (qsizetype index = 0; index < count; ++index) {
        // The shorter text is padded with empty parts. For "1.10" and "1.9.5" the second pair, 10
        // against 9, already decides, and the third is not reached.
        const QStringView leftText = index < leftParts.size() ? leftParts[index].trimmed() : QStringView();
        const QStringView rightText = index < rightParts.size() ? rightParts[index].trimmed() : QStringView();
        if (const auto order = compareParts(VersionPart::parse(leftText), VersionPart::parse(rightText)); order != 0)
            return order;
    }
    return std::weak_ordering::equivalent;
}

} // namespace quorvel
