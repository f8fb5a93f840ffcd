#pragma once

#include <sys/resource.h>

#include <algorithm>

namespace quorvel::test {

// Lowers the process's soft limit on open descriptors for as long as it lives, then restores it.
class LoweredDescriptorLimit
{
public:
    explicit LoweredDescriptorLimit(rlim_t softLimit)
    {
        if (::getrlimit(RLIMIT_NOFILE, &m_saved) != 0)
            return;
        struct ::rlimit lowered = m_saved;
        lowered.rlim_cur = std::min(softLimit, m_saved.rlim_max);
        m_isLowered = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~LoweredDescriptorLimit()
    {
        if (m_isLowered)
            ::setrlimit(RLIMIT_NOFILE, &m_saved);
    }
    LoweredDescriptorLimit(const LoweredDescriptorLimit&) = delete;
    LoweredDescriptorLimit& operator=(const LoweredDescriptorLimit&) = delete;

    [[nodiscard]] bool isLowered() const { return m_isLowered; }

private:
    struct ::rlimit m_saved
    {
    };
    bool m_isLowered = false;
};

} // namespace quorvel::test
