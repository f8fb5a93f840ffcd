#include "platform/MountTableWatch.h"

#include <fcntl.h>
#include <poll.h>

namespace quorvel {

MountTableWatch::MountTableWatch() : m_table(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC))
{
}

bool MountTableWatch::changedSinceLastCheck()
{
    if (!m_table)
        return true;
    // Polling consumes the change: the next poll reports only later ones.
    pollfd table{m_table.get(), POLLPRI, 0};
    if (::poll(&table, 1, 0) < 0)
        return true;
    return (table.revents & (POLLPRI | POLLERR | POLLNVAL)) != 0;
}

} // namespace quorvel
