#pragma once

#include <expected>

namespace quorvel::ProcessDescriptorLimit {

// Raises the soft limit on open descriptors (RLIMIT_NOFILE) to the hard limit for the whole
// process. Desktop sessions usually start programs with a soft limit of 1,024, which a held
// extracted folder alone can exceed. Fails with errno when the limits cannot be read or set.
[[nodiscard]] std::expected<void, int> raiseSoftLimitToHardLimit();

} // namespace quorvel::ProcessDescriptorLimit
