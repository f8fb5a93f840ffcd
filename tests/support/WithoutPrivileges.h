#pragma once

#include <QString>

#include <functional>

namespace quorvel::test {

// Runs `work` where permission bits apply: directly for an ordinary user; when the tests run as
// root, in a child process that has dropped to "nobody" (uid and gid 65534), so every folder the
// work touches must be open to that user. Returns the text the work produced, or a text beginning
// with "child failed" when the child could not run it.
QString textWithoutPrivileges(const std::function<QString()>& work);

} // namespace quorvel::test
