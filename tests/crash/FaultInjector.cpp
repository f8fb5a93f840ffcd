/*
 * Puts a counting step around file operations and the metadata writer, and ends the process when
 * the count reaches the chosen number. Both `wrap` overloads hand their functions to `around`,
 * which returns a function of the same signature that calls `step` before the real call and, for
 * changes, after it too. One injector therefore numbers operations and metadata writes in a single
 * sequence.
 */
#include "FaultInjector.h"

#include <csignal>
#include <utility>

namespace quorvel::crash {
namespace {

// A step before the call and, for a call that changes something, one after it: a kill can land
// before the change, or after it and before its caller learns of it.
template <typename Result, typename... Arguments>
std::function<Result(Arguments...)> around(FaultInjector* injector, void (FaultInjector::*step)(),
                                           std::function<Result(Arguments...)> call, bool changes)
{
    // Only the pointer to the injector is captured, so the injector must outlive every function
    // wrapped by it.
    return [injector, step, call = std::move(call), changes](Arguments... arguments) -> Result {
        (injector->*step)();
        // A void call has no result to hold across the second step, so it needs its own branch.
        if constexpr (std::is_void_v<Result>) {
            call(arguments...);
            if (changes)
                (injector->*step)();
        } else {
            Result result = call(arguments...);
            if (changes)
                (injector->*step)();
            return result;
        }
    };
}

} // namespace

void FaultInjector::step()
{
    // The atomic increment gives each caller its own number, also across threads. The first is 1,
    // so a target of 0 is never met.
    const qint64 number = ++m_steps;
    if (number == m_killAtStep)
        std::raise(SIGKILL);
}

ArchiveFileOperations FaultInjector::wrap(ArchiveFileOperations operations)
{
    const auto reading = [this](auto call) { return around(this, &FaultInjector::step, std::move(call), false); };
    // With a read followed by a move, the read is step 1 and the move steps 2 and 3: killing at 2
    // leaves the item in place, killing at 3 leaves it moved.
    const auto changing = [this](auto call) { return around(this, &FaultInjector::step, std::move(call), true); };
    operations.fileExists = reading(std::move(operations.fileExists));
    operations.isDirectory = reading(std::move(operations.isDirectory));
    operations.createDirectory = changing(std::move(operations.createDirectory));
    operations.moveItem = changing(std::move(operations.moveItem));
    operations.removeItem = changing(std::move(operations.removeItem));
    operations.directoryContents = reading(std::move(operations.directoryContents));
    operations.directoryIdentity = reading(std::move(operations.directoryIdentity));
    operations.itemIdentity = reading(std::move(operations.itemIdentity));
    operations.pathEntryIdentity = reading(std::move(operations.pathEntryIdentity));
    operations.markFolder = changing(std::move(operations.markFolder));
    operations.syncFolder = changing(std::move(operations.syncFolder));
    return operations;
}

LocalMetadataStore::FileWriter FaultInjector::wrap(LocalMetadataStore::FileWriter writer)
{
    return around(this, &FaultInjector::step, std::move(writer), true);
}

} // namespace quorvel::crash
