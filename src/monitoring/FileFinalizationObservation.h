#pragma once

namespace quorvel {

// What one observation of a pending file concluded.
enum class FileFinalizationObservation {
    waiting, // changed at this observation, or not yet unchanged for the quiet interval
    quiet,   // unchanged for at least the quiet interval
};

} // namespace quorvel
