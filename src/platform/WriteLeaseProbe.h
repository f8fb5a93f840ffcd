#pragma once

namespace quorvel {

// Whether any other open file description refers to a regular file, found by asking the kernel
// for a write lease on the caller's descriptor and giving it back at once. The kernel grants a
// write lease only while no other descriptor of the file is open anywhere, ours included, so the
// probe must run on the one descriptor the caller holds.
class WriteLeaseProbe
{
public:
    enum class Result {
        notOpenElsewhere, // the lease was granted: nobody else has the file open
        openElsewhere,    // another descriptor of the file is open (a writer or a reader)
        unsupported,      // leases are off, refused to this user, or the file system has none
    };

    [[nodiscard]] static Result probe(int descriptor);
};

} // namespace quorvel
