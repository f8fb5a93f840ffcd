#include "records/PathCollator.h"

#include <unicode/ucol.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace quorvel {

// The collation of ASCII text under one locale: a rank per character (the order of its weight) and
// numbers by value. Characters the collation ignores rank 0; every digit ranks `digitRank`, which
// no other character shares: a run of digits weighs as one number, placed among the characters
// as any number is.
struct AsciiCollation
{
    static constexpr std::uint8_t ignored = 0;
    // The collator reads a run of digits in parts of at most this many, leading zeros skipped.
    static constexpr std::size_t numberPartLength = 254;

    std::array<std::uint8_t, 128> rank{};
    std::uint8_t digitRank = 0;

    [[nodiscard]] int collate(std::string_view left, std::string_view right) const;
    void appendKey(std::string_view text, std::string& key) const;
};

namespace {

bool isDigit(char byte)
{
    return byte >= '0' && byte <= '9';
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

// The next part of the number that starts at `position`, which moves past it.
std::string_view numberPart(std::string_view text, std::size_t& position)
{
    std::size_t end = position;
    while (end < text.size() && isDigit(text[end]))
        ++end;
    while (position + 1 < end && text[position] == '0')
        ++position;
    const std::size_t length = std::min(end - position, AsciiCollation::numberPartLength);
    const std::string_view part = text.substr(position, length);
    position += length;
    return part;
}

int compareNumberParts(std::string_view left, std::string_view right)
{
    if (left.size() != right.size())
        return left.size() < right.size() ? -1 : 1;
    return sign(left.compare(right));
}

} // namespace

int AsciiCollation::collate(std::string_view left, std::string_view right) const
{
    // Equal leading bytes weigh the same, but a number must be read whole.
    const std::size_t shorter = std::min(left.size(), right.size());
    std::size_t same = std::size_t(
        std::mismatch(left.begin(), left.begin() + std::ptrdiff_t(shorter), right.begin()).first - left.begin());
    while (same > 0 && isDigit(left[same - 1]))
        --same;
    std::size_t i = same;
    std::size_t j = same;
    const auto rankAt = [this](std::string_view text, std::size_t position) {
        return rank[static_cast<unsigned char>(text[position])];
    };
    for (;;) {
        while (i < left.size() && rankAt(left, i) == ignored)
            ++i;
        while (j < right.size() && rankAt(right, j) == ignored)
            ++j;
        const bool leftEnded = i == left.size();
        const bool rightEnded = j == right.size();
        if (leftEnded || rightEnded)
            return leftEnded == rightEnded ? 0 : (leftEnded ? -1 : 1);
        const std::uint8_t leftRank = rankAt(left, i);
        const std::uint8_t rightRank = rankAt(right, j);
        if (leftRank != rightRank)
            return leftRank < rightRank ? -1 : 1;
        if (leftRank != digitRank) {
            ++i;
            ++j;
            continue;
        }
        if (const int order = compareNumberParts(numberPart(left, i), numberPart(right, j)); order != 0)
            return order;
    }
}

// The ranks of the text, and each part of a number as the digit rank, its length and its digits:
// compared byte by byte, the ranks decide first, then the longer part is the larger number, then
// its digits.
void AsciiCollation::appendKey(std::string_view text, std::string& key) const
{
    for (std::size_t i = 0; i < text.size();) {
        const std::uint8_t characterRank = rank[static_cast<unsigned char>(text[i])];
        if (characterRank == ignored) {
            ++i;
        } else if (characterRank != digitRank) {
            key.push_back(char(characterRank));
            ++i;
        } else {
            const std::string_view part = numberPart(text, i);
            key.push_back(char(digitRank));
            key.push_back(char(part.size()));
            key.append(part);
        }
    }
}

namespace {

// The user's locale for collation; the C locale has no numeric rules, so English ones stand in.
QLocale collationLocale(QLocale locale)
{
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

std::string collatorName(const QLocale& locale)
{
    QByteArray name = locale.bcp47Name().toLatin1();
    name.replace('-', '_');
    return name.toStdString();
}

// Numbers by value, case ignored, punctuation weighed, text normalised: the file browser's order.
UCollator* openCollator(const std::string& name, UColAttributeValue strength)
{
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(name.c_str(), &status);
    if (U_FAILURE(status))
        return nullptr;
    ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(collator, UCOL_STRENGTH, strength, &status);
    ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    ucol_setAttribute(collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    if (U_FAILURE(status)) {
        ucol_close(collator);
        return nullptr;
    }
    return collator;
}

struct CollatorCloser
{
    void operator()(UCollator* collator) const { ucol_close(collator); }
};
using OwnedCollator = std::unique_ptr<UCollator, CollatorCloser>;

struct SetCloser
{
    void operator()(USet* set) const { uset_close(set); }
};
using OwnedSet = std::unique_ptr<USet, SetCloser>;

int collateUtf8(const UCollator* collator, std::string_view left, std::string_view right)
{
    UErrorCode status = U_ZERO_ERROR;
    return ucol_strcollUTF8(collator, left.data(), int32_t(left.size()), right.data(), int32_t(right.size()), &status);
}

// Whether the set holds an ASCII character or a string made of ASCII characters alone.
bool holdsAscii(const USet* set)
{
    for (int32_t item = 0; item < uset_getItemCount(set); ++item) {
        UChar32 start = 0;
        UChar32 end = 0;
        std::array<UChar, 64> text{};
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = uset_getItem(set, item, &start, &end, text.data(), int32_t(text.size()), &status);
        if (U_FAILURE(status))
            return true; // unreadable: assume the worst
        if (length == 0 ? start < 0x80
                        : std::all_of(text.begin(), text.begin() + length, [](UChar unit) { return unit < 0x80; }))
            return true;
    }
    return false;
}

// Whether a contraction (several characters weighed as one) or an expansion (one weighed as
// several) involves ASCII text alone, which a weight per character could not express.
bool joinsOrSplitsAscii(const UCollator* collator)
{
    const OwnedSet contractions(uset_openEmpty());
    const OwnedSet expansions(uset_openEmpty());
    UErrorCode status = U_ZERO_ERROR;
    ucol_getContractionsAndExpansions(collator, contractions.get(), expansions.get(), true, &status);
    return U_FAILURE(status) || holdsAscii(contractions.get()) || holdsAscii(expansions.get());
}

// The ASCII weights of the collator, or none when its ASCII collation is not of that shape.
std::shared_ptr<const AsciiCollation> readAsciiCollation(const UCollator* collator, const std::string& name)
{
    if (joinsOrSplitsAscii(collator))
        return nullptr;
    // Differences the first level ignores (case, accents) decide only between otherwise equal
    // texts, which a rank per character cannot express: every ASCII difference must be a first-level one.
    const OwnedCollator primary(openCollator(name, UCOL_PRIMARY));
    if (!primary)
        return nullptr;

    // Every character but the digits, each as a text of its own; the digits are represented by "0".
    std::vector<std::string> characters;
    auto collation = std::make_shared<AsciiCollation>();
    for (int byte = 1; byte < 0x80; ++byte) {
        const char character = char(byte);
        if (isDigit(character) && character != '0')
            continue;
        const std::string marked = std::string("a") + character;
        if (collateUtf8(collator, marked, "a") == 0) {
            if (isDigit(character))
                return nullptr;
            collation->rank[std::size_t(byte)] = AsciiCollation::ignored;
            continue;
        }
        if (collateUtf8(primary.get(), marked, "a") == 0)
            return nullptr; // weighs below the first level only
        characters.emplace_back(1, character);
    }
    std::stable_sort(characters.begin(), characters.end(), [collator](const std::string& a, const std::string& b) {
        return collateUtf8(collator, a, b) < 0;
    });

    // Every number falls where "0" does: between the same two characters as the largest.
    const std::string largeNumber(40, '9');
    for (const std::string& character : characters) {
        if (character == "0")
            continue;
        const int order = collateUtf8(collator, character, "0");
        if (order == 0 || collateUtf8(collator, character, "9") != order ||
            collateUtf8(collator, character, largeNumber) != order)
            return nullptr;
    }

    int rank = 0;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        if (i == 0 || collateUtf8(collator, characters[i - 1], characters[i]) != 0) {
            if (i > 0 && collateUtf8(primary.get(), characters[i - 1], characters[i]) == 0)
                return nullptr;
            ++rank;
        } else if (characters[i] == "0" || characters[i - 1] == "0") {
            return nullptr; // a character weighs as a number
        }
        collation->rank[static_cast<unsigned char>(characters[i][0])] = std::uint8_t(rank);
    }
    collation->digitRank = collation->rank['0'];
    for (char digit = '1'; digit <= '9'; ++digit)
        collation->rank[static_cast<unsigned char>(digit)] = collation->digitRank;
    return collation;
}

// Reading the weights takes a few thousand comparisons; they are read once per locale.
std::shared_ptr<const AsciiCollation> asciiCollationFor(const UCollator* collator, const std::string& name)
{
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const AsciiCollation>> known;
    const std::lock_guard lock(mutex);
    auto found = known.find(name);
    if (found == known.end())
        found = known.emplace(name, readAsciiCollation(collator, name)).first;
    return found->second;
}

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

} // namespace

PathCollator::PathCollator() : PathCollator(QLocale())
{
}

PathCollator::PathCollator(const QLocale& locale)
{
    const std::string name = collatorName(collationLocale(locale));
    m_collator = openCollator(name, UCOL_SECONDARY);
    if (m_collator)
        m_ascii = asciiCollationFor(m_collator, name);
}

PathCollator::~PathCollator()
{
    if (m_collator)
        ucol_close(m_collator);
}

bool PathCollator::collatesDirectly(std::string_view path) const
{
    return m_ascii && isAscii(path);
}

int PathCollator::collateDirectly(std::string_view left, std::string_view right) const
{
    return m_ascii->collate(left, right);
}

void PathCollator::appendDirectKey(std::string_view path, std::string& key) const
{
    m_ascii->appendKey(path, key);
}

void PathCollator::appendSortKey(std::string_view path, std::string& key) const
{
    // Without a collator every path collates alike: the bytes alone order them.
    if (!m_collator)
        return;
    m_text.resize(std::max<std::size_t>(path.size(), 1));
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(m_text.data(), int32_t(m_text.size()), &length, path.data(), int32_t(path.size()), &status);
    if (U_FAILURE(status))
        return;
    if (m_key.size() < 64)
        m_key.resize(64);
    for (;;) {
        const int32_t size = ucol_getSortKey(m_collator, m_text.data(), length,
                                             reinterpret_cast<std::uint8_t*>(m_key.data()), int32_t(m_key.size()));
        if (std::size_t(size) <= m_key.size()) {
            key.append(m_key.data(), std::size_t(std::max(size - 1, 0))); // without its final NUL
            return;
        }
        m_key.resize(std::size_t(size));
    }
}

int PathCollator::collate(std::string_view left, std::string_view right) const
{
    if (collatesDirectly(left) && collatesDirectly(right))
        return collateDirectly(left, right);
    if (!m_collator)
        return 0;
    return collateUtf8(m_collator, left, right);
}

int PathCollator::compare(std::string_view left, std::string_view right) const
{
    if (const int order = collate(left, right); order != 0)
        return order;
    return sign(left.compare(right));
}

} // namespace quorvel
