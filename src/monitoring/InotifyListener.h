#pragma once

namespace quorvel {

struct InotifyEvent;

// Receives the records of the watches it registered with an InotifyHub, on the hub's thread,
// synchronously while the hub drains the kernel queue. A listener may add or remove watches from
// inside these calls.
class InotifyListener
{
public:
    virtual ~InotifyListener() = default;

    // A record of one of the listener's watches whose kind the listener asked for; IN_IGNORED and
    // IN_UNMOUNT always reach it.
    virtual void inotifyEvent(const InotifyEvent& event) = 0;
    // The kernel queue overflowed: records of any watch may have been lost.
    virtual void inotifyOverflow() = 0;

protected:
    InotifyListener() = default;
    InotifyListener(const InotifyListener&) = default;
    InotifyListener& operator=(const InotifyListener&) = default;
};

} // namespace quorvel
