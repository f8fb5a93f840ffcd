#pragma once

#include "core/ArchiveEngine.h"

#include <QString>

#include <optional>

namespace quorvel {

// Taking one filing back: the item at the filing's destination goes back to the folder it came
// from, under its old name or a free collision name, never replacing anything. Everything is
// checked again right before the move, as for a filing; a refusal moves nothing.
class FilingReversal
{
public:
    struct Request
    {
        QString currentPath;    // where the filing put the item
        QString itemIdentity;   // what it was when it was put there
        QString originalFolder; // where it came from: the Downloads folder or a folder directly below
        QString originalName;
        bool isFolder = false;
    };

    enum class Outcome {
        restored,
        wouldRestore, // a dry run found nothing in the way
        itemGone,
        identityChanged,
        originalFolderGone,
        originalFolderIsLink,
        failed,
    };

    struct Result
    {
        Outcome outcome = Outcome::failed;
        QString restoredPath; // restored or wouldRestore: where the item is (or would be) put
        bool tookCollisionName = false;
        std::optional<QString> errorMessage; // failed: the system's reason; restored: a sync warning
    };

    explicit FilingReversal(const ArchiveEngine& engine) : m_engine(engine) {}

    [[nodiscard]] Result reverse(const Request& request, const QString& root, bool dryRun) const;

private:
    [[nodiscard]] std::optional<Outcome> refusal(const Request& request, const QString& root) const;
    [[nodiscard]] QString freePath(const Request& request, bool& tookCollisionName) const;

    const ArchiveEngine& m_engine;
};

} // namespace quorvel
