#pragma once

namespace quorvel {

// What the user decided about an offered update.
enum class UpdateChoice {
    skip,    // never offer this build again unless asked to check
    install, // open the release's download page
    dismiss, // decide later
};

} // namespace quorvel
