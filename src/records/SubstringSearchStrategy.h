#pragma once

namespace quorvel {

// How a store answers a search text. `automatic` picks per query; the fixed choices exist so the
// two ways can be compared row for row and timed apart.
enum class SubstringSearchStrategy {
    automatic,
    plain,
    prefiltered,
};

} // namespace quorvel
