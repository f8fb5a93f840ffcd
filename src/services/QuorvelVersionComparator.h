#pragma once

#include <QStringView>

#include <compare>

namespace quorvel {

// Orders version texts such as "1.10.2" part by part, split at ".". Whitespace around the text is
// ignored; a missing or empty part counts as "0", so "1" and "1.0" are equivalent. Within a part:
// - a part starting with digits is ordered by that number (any length, leading zeros ignored);
//   with equal numbers a bare number comes after one with a suffix ("2" after "2b", "2rc1"), and
//   two suffixes compare by their UTF-16 code units;
// - a part without leading digits comes before every numeric part ("1.beta" before "1.0"), and
//   two such parts compare by their UTF-16 code units.
// The order is total: two texts are equivalent exactly when every part matches under these rules.
class QuorvelVersionComparator
{
public:
    [[nodiscard]] static std::weak_ordering compare(QStringView left, QStringView right);
    [[nodiscard]] static bool isNewer(QStringView candidate, QStringView than) { return compare(candidate, than) > 0; }
};

} // namespace quorvel
