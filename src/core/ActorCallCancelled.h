#pragma once

#include <stdexcept>

namespace quorvel {

// Thrown from the future of a read that was still queued when its actor was destroyed. The future also
// reports itself cancelled; the exception is what keeps a coroutine awaiting a value from reading a
// result that was never produced.
class ActorCallCancelled : public std::runtime_error
{
public:
    ActorCallCancelled() : std::runtime_error("the actor stopped before this call ran") {}
};

} // namespace quorvel
