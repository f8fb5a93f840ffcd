#pragma once

#include "core/ArchiveDay.h"
#include "records/LocalMetadataStore.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel::crash {

// A home folder generated from a seed: managed day folders at the places an earlier day routed them
// to, same-day folders waiting at the new places with clashing names, folders of the earlier
// layout named by old filing records, and now and then a user's folder in the way. Knows where
// every file it wrote may end up.
class CrashScenario
{
public:
    CrashScenario(const QString& workFolder, quint64 seed);

    // Writes the tree, the metadata file and the preferences.
    void generate();
    // Every third seed files new downloads instead of migrating day folders.
    [[nodiscard]] bool isFilingSeed() const { return m_seed % 3 == 0; }

    [[nodiscard]] QString home() const { return m_workFolder + QStringLiteral("/home"); }
    [[nodiscard]] QString downloads() const { return home() + QStringLiteral("/Downloads"); }
    [[nodiscard]] QString metadataPath() const { return home() + QStringLiteral("/stores/metadata.json"); }
    [[nodiscard]] QString historyPath() const { return home() + QStringLiteral("/stores/history.sqlite"); }
    [[nodiscard]] QString settingsPath() const { return home() + QStringLiteral("/config/Quorvel.conf"); }
    [[nodiscard]] ArchiveDay today() const { return m_today; }
    // A user's folder stands where a managed folder must go: the runs must end blocked.
    [[nodiscard]] bool hasUserFolderInTheWay() const { return m_userFolderInTheWay; }

    struct Findings
    {
        int files = 0;
        int lost = 0;
        int duplicated = 0;
        int misplaced = 0;
        int unmarkedFolders = 0;
        int misrecorded = 0; // a filed item without exactly one successful record of its move
        bool metadataLoads = true;
        bool blocked = false; // the run ended in a persisted blocking pause
        QStringList details;

        [[nodiscard]] bool clean() const
        {
            return lost == 0 && duplicated == 0 && misplaced == 0 && unmarkedFolders == 0 && misrecorded == 0 &&
                   metadataLoads;
        }
    };
    // Every file exactly once with its content, where its day routes it (or, when the runs ended
    // blocked, still where it was); every folder that appeared carries a marker; the metadata loads.
    [[nodiscard]] Findings check() const;

    // A digest of the tree and the metadata file: equal digests mean a run changed nothing.
    [[nodiscard]] QByteArray digest() const;

private:
    void generateMigration(LocalMetadataStore& store);
    void generateFiling(LocalMetadataStore& store);
    void addFile(const QString& relativePath, const std::optional<QString>& routedFolder);
    // How many successful move records name each destination (absolute path).
    [[nodiscard]] QHash<QString, int> recordedDestinations(QStringList& problems) const;

    struct ExpectedFile
    {
        QString originalPath;                // relative to Downloads
        std::optional<QString> routedFolder; // the day folder it belongs in now; absent: stays
    };

    QString m_workFolder;
    quint64 m_seed;
    ArchiveDay m_today;
    bool m_userFolderInTheWay = false;
    quint64 m_fileNumber = 0;
    QHash<QByteArray, ExpectedFile> m_files; // by content
    QSet<QString> m_originalFolders;         // identities: a folder moved whole keeps its own
};

} // namespace quorvel::crash
