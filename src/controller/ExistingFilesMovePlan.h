#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// One item of a dry run: where a manual run would put it now, or why it would not be moved yet.
struct PlannedMove
{
    QString sourcePath;
    bool isFolder = false;
    // The path the move would give the item, collision name included; absent when it cannot be
    // filed at all (see failure).
    std::optional<QString> destinationPath;
    // Folders of the day's chain that do not exist yet and would be created, outermost first.
    QStringList foldersToCreate;
    // Why the item would wait before it is moved ("still changing", "locked by another process"…).
    std::optional<QString> waitingReason;
    // Why the item would fail (no date to file it under, a day folder the run would refuse).
    std::optional<QString> failure;

    friend bool operator==(const PlannedMove&, const PlannedMove&) = default;
};

// What a manual run over a scope would do now, in the order it would consider the items.
struct ExistingFilesMovePlan
{
    QList<PlannedMove> moves;

    // One line per item: "source → destination", with the waiting reason or failure where there is one.
    [[nodiscard]] QString text() const;

    friend bool operator==(const ExistingFilesMovePlan&, const ExistingFilesMovePlan&) = default;
};

} // namespace quorvel
