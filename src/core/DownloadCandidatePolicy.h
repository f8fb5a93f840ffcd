#pragma once

#include <QString>
#include <QStringList>

namespace quorvel {

struct TopLevelFileSnapshot;

// Which names may be filed as files: not hidden, not dotted, not a folder, not a partial download.
class DownloadCandidatePolicy
{
public:
    // Partial-download suffixes of the common browsers; every policy of the system uses them.
    [[nodiscard]] static QStringList browserTemporarySuffixes();

    DownloadCandidatePolicy() : DownloadCandidatePolicy(browserTemporarySuffixes()) {}
    // Stored lower-cased, longest first, equal lengths in ascending text order.
    explicit DownloadCandidatePolicy(const QStringList& temporarySuffixes);

    [[nodiscard]] const QStringList& temporarySuffixes() const { return m_temporarySuffixes; }

    [[nodiscard]] bool isEligible(const QString& fileName, bool isHidden, bool isDirectory) const;

    // The name ends in one of the suffixes, in any case.
    [[nodiscard]] bool hasTemporarySuffix(const QString& fileName) const;
    // The text is exactly one of the suffixes, in any case.
    [[nodiscard]] bool isTemporarySuffix(QStringView text) const;

    // Not a symbolic link, a regular file, and an eligible name.
    [[nodiscard]] bool isFileCandidate(const TopLevelFileSnapshot& snapshot) const;

private:
    QStringList m_temporarySuffixes;
};

} // namespace quorvel
