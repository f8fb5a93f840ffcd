/*
 * Move-only owner of a file descriptor, with -1 standing for none. Moves go through release(),
 * which empties the source, so only the new owner closes the descriptor.
 */
#pragma once

#include <unistd.h>

#include <utility>

namespace quorvel {

// Owns one POSIX file descriptor and closes it exactly once.
class UniqueFd
{
public:
    UniqueFd() noexcept = default;
    explicit UniqueFd(int descriptor) noexcept : m_descriptor(descriptor) {}
    UniqueFd(UniqueFd&& other) noexcept : m_descriptor(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    [[nodiscard]] int get() const noexcept { return m_descriptor; }
    [[nodiscard]] bool isValid() const noexcept { return m_descriptor >= 0; }
    explicit operator bool() const noexcept { return isValid(); }

    int release() noexcept { return std::exchange(m_descriptor, -1); }
    // Closes the held descriptor before storing the new one, so the argument must not be the
    // descriptor already held. Without an argument it just closes and empties.
    void reset(int descriptor = -1) noexcept
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_descriptor = descriptor;
    }

private:
    int m_descriptor = -1;
};

} // namespace quorvel
