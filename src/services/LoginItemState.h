#pragma once

namespace quorvel {

// Whether the application starts when the user logs in. Linux never asks for approval, so
// requiresApproval is never reported here; it stays for the callers that handle every platform state.
enum class LoginItemState {
    disabled,
    enabled,
    requiresApproval,
    unavailable,
};

} // namespace quorvel
