#pragma once

#include <QString>

namespace quorvel {

// Whether another process still has a file in hand, without blocking and without keeping it open:
// one read-only descriptor, an exclusive non-blocking flock on it, and on that same descriptor the
// write-lease probe (a second descriptor of ours would make the lease fail by itself).
class FileInUseProbe
{
public:
    enum class Verdict {
        notInUse,        // the lock was granted and nobody else has the file open (or that cannot be told)
        cannotOpen,      // the file could not be opened (gone, a link, no permission)
        lockedElsewhere, // another descriptor holds a flock on it
        openElsewhere,   // no lock, but another descriptor of the file is open
    };

    struct Result
    {
        Verdict verdict = Verdict::cannotOpen;
        // False when the system refused the write lease for a reason that says nothing about
        // openers: only the lock could be tested then.
        bool couldTellOpenDescriptors = true;

        friend bool operator==(const Result&, const Result&) = default;
    };

    [[nodiscard]] static Result probe(const QString& path);
};

} // namespace quorvel
