#pragma once

#include <QString>

#include <expected>
#include <functional>
#include <memory>

namespace quorvel {

// Something that keeps writers out of an item while the engine moves it (the extracted-folder
// guard); released when destroyed.
class ArchiveMoveHold
{
public:
    virtual ~ArchiveMoveHold() = default;
};

// Takes the hold for a folder move, given the standardised Downloads root; an error text refuses the move.
using FolderMoveHoldAcquirer =
    std::function<std::expected<std::unique_ptr<ArchiveMoveHold>, QString>(const QString& standardizedRoot)>;

} // namespace quorvel
