#pragma once

#include <QString>

namespace quorvel {

// The status line after a batch of filing attempts.
[[nodiscard]] QString batchStatus(int succeeded, int failed);
// Appended when items went into day folders the system does not own.
[[nodiscard]] QString existingFolderNote(int count);

} // namespace quorvel
