#pragma once

#include <QFlags>

namespace quorvel {

// Kinds of change of one watched folder or file, with the vnode-event bit values that callers
// store and compare. `delete_` carries an underscore only because `delete` is a keyword.
enum class FileChangeKind : unsigned {
    delete_ = 0x01,
    write = 0x02,
    extend = 0x04,
    attrib = 0x08,
    link = 0x10,
    rename = 0x20,
    revoke = 0x40,
};

Q_DECLARE_FLAGS(FileChangeKinds, FileChangeKind)
Q_DECLARE_OPERATORS_FOR_FLAGS(FileChangeKinds)

} // namespace quorvel
