#pragma once

#include <QLocale>

#include <memory>
#include <string>
#include <string_view>

struct UCollator;

namespace quorvel {

struct AsciiCollation;

// The order file browsers give relative paths, on their UTF-8 bytes: the locale's collation with
// runs of digits compared by value and letter case ignored, then, for paths it deems equal, their
// code points (the order of their bytes).
//
// Nearly every path is ASCII, and for most locales the collation of ASCII text is a weight per
// character plus numbers by value. Those weights are read from the collator once per locale, with
// proof that nothing in the locale joins or splits ASCII characters; two ASCII paths are then
// compared without the collator. Any other path is compared through the collator's sort key.
//
// Not shared between threads: each thread uses a collator of its own.
class PathCollator
{
public:
    // The user's locale; the C locale has no numeric rules, so English ones stand in for it.
    PathCollator();
    explicit PathCollator(const QLocale& locale);
    ~PathCollator();
    PathCollator(const PathCollator&) = delete;
    PathCollator& operator=(const PathCollator&) = delete;

    // The whole order: negative, zero (the very same bytes) or positive.
    [[nodiscard]] int compare(std::string_view left, std::string_view right) const;

    // Whether two paths of which this holds can be collated by collateDirectly().
    [[nodiscard]] bool collatesDirectly(std::string_view path) const;
    // The collation alone of two paths that collate directly.
    [[nodiscard]] int collateDirectly(std::string_view left, std::string_view right) const;
    // Appends a key of a path that collates directly: keys of two such paths compare byte by
    // byte (the shorter first when one is the start of the other) as the paths collate. Cheaper
    // to compare than the paths when each is compared many times.
    void appendDirectKey(std::string_view path, std::string& key) const;

    // Appends the collator's sort key of a valid UTF-8 path: keys compare byte by byte (the
    // shorter first when one is the start of the other) as their paths collate.
    void appendSortKey(std::string_view path, std::string& key) const;

    // The collation alone, for any two valid UTF-8 paths.
    [[nodiscard]] int collate(std::string_view left, std::string_view right) const;

private:
    UCollator* m_collator = nullptr;
    std::shared_ptr<const AsciiCollation> m_ascii; // none when the locale rules the direct way out
    mutable std::u16string m_text;                 // scratch for sort keys
    mutable std::string m_key;
};

} // namespace quorvel
