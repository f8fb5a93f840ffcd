#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace quorvel {

// What the system would do with one item of the Downloads folder, and why.
struct ItemExplanation
{
    enum class Verdict {
        noFolder,                // no Downloads folder is authorised
        notAtTopLevel,           // the path is not directly inside the Downloads folder
        missing,                 // nothing is there (any earlier filing is in filedTo)
        notEligible,             // a rule excludes it for good (the reason names the rule)
        ownFolder,               // one of the system's own day, month or year folders
        ordinaryFolder,          // a folder no archive accounts for: only its files, in a deep run
        extractedFolderProven,   // filed whole once its tree is quiet
        extractedFolderUnproven, // related to an archive without proof: left alone
        extractedFoldersOff,     // folders are considered only with extracted-folder handling on
        baseline,                // already there when watching began: only a manual run files it
        noDayYet,                // delayed mode: filed on a later day
        pending,                 // waiting to be filed (the reason says for what)
        paused,                  // would be filed, but automatic organisation is paused
        targetRefused,           // eligible, but its day folder would be refused (the reason says why)
        willBeFiled,             // eligible and new: filed once final
    };

    QString path;
    Verdict verdict = Verdict::missing;
    QString reason;                 // one sentence for people
    std::optional<QString> filedTo; // where it went, when known

    [[nodiscard]] static QString verdictName(Verdict verdict);
    [[nodiscard]] QString text() const;
    [[nodiscard]] QJsonObject toJson() const;

    friend bool operator==(const ItemExplanation&, const ItemExplanation&) = default;
};

} // namespace quorvel
