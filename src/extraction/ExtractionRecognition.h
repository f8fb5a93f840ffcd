#pragma once

#include "extraction/ExtractedFolderEvidence.h"

#include <QHash>
#include <QSet>
#include <QString>

namespace quorvel {

// The outcome of one recognition pass: proof for every folder matched to exactly one archive, and
// every folder that looked related to some archive at all (proved or not).
struct ExtractionRecognition
{
    QHash<QString, ExtractedFolderEvidence> evidenceByFolderIdentity;
    QSet<QString> candidateFolderIdentities;

    [[nodiscard]] static ExtractionRecognition empty() { return {}; }

    friend bool operator==(const ExtractionRecognition&, const ExtractionRecognition&) = default;
};

} // namespace quorvel
