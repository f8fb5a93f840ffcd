#pragma once

#include "core/ManagedDayFolder.h"
#include "platform/DurableFile.h"
#include "records/LocalMetadataStoreError.h"
#include "records/OperationRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <expected>
#include <functional>

namespace quorvel {

// The managed day folders (and a bounded list of older operation records) in one JSON file.
// Every change is written to disk atomically before it becomes visible in memory; a file that
// cannot be read is never repaired or replaced. Plain and synchronous: the controller runs it
// inside an Actor.
class LocalMetadataStore
{
public:
    static constexpr int defaultMaximumOperationRecords = 100;
    static constexpr qint64 currentSchemaVersion = 1;

    struct PersistedState
    {
        qint64 schemaVersion = currentSchemaVersion;
        QList<ManagedDayFolder> managedFolders;
        QList<OperationRecord> operationRecords;

        friend bool operator==(const PersistedState&, const PersistedState&) = default;
    };

    // Creates the folder that holds the file; loads the file when there is one (kept normalised in
    // memory only), or starts empty. Any failure fails the creation and leaves the file untouched.
    [[nodiscard]] static std::expected<LocalMetadataStore, LocalMetadataStoreError>
    open(const QString& storagePath, int maximumOperationRecords = defaultMaximumOperationRecords);
    [[nodiscard]] static std::expected<LocalMetadataStore, LocalMetadataStoreError>
    openDefault(int maximumOperationRecords = defaultMaximumOperationRecords);
    // ~/.local/share/com.tessmark.Quorvel/quorvel-local-metadata.json
    [[nodiscard]] static std::expected<QString, LocalMetadataStoreError> defaultStoragePath();

    [[nodiscard]] const QString& storagePath() const { return m_storagePath; }
    [[nodiscard]] int maximumOperationRecords() const { return m_maximumOperationRecords; }
    [[nodiscard]] const PersistedState& state() const { return m_state; }

    // How the file is replaced: DurableFile::write unless a test interposes (the crash harness
    // stops the process around it).
    using FileWriter = std::function<std::expected<void, DurableFile::Failure>(const QString&, const QByteArray&)>;
    void setFileWriter(FileWriter writer) { m_writeFile = std::move(writer); }

    // Sorted by date identifier.
    [[nodiscard]] QList<ManagedDayFolder> loadManagedFolders() const { return m_state.managedFolders; }
    [[nodiscard]] std::expected<void, LocalMetadataStoreError> upsertManagedFolder(const ManagedDayFolder& folder);
    [[nodiscard]] std::expected<void, LocalMetadataStoreError>
    replaceManagedFolders(const QList<ManagedDayFolder>& folders);
    // Removing an unknown identifier writes nothing and succeeds.
    [[nodiscard]] std::expected<void, LocalMetadataStoreError> removeManagedFolder(const QString& id);

    // Newest first.
    [[nodiscard]] QList<OperationRecord> loadOperations() const { return m_state.operationRecords; }
    [[nodiscard]] QList<OperationRecord> loadOperationRecords() const { return m_state.operationRecords; }
    [[nodiscard]] std::expected<void, LocalMetadataStoreError>
    appendOperationRecords(const QList<OperationRecord>& records);
    [[nodiscard]] std::expected<void, LocalMetadataStoreError> appendOperationRecord(const OperationRecord& record);
    [[nodiscard]] std::expected<void, LocalMetadataStoreError> clearOperationRecords();

    [[nodiscard]] static std::expected<void, LocalMetadataStoreError> validate(const ManagedDayFolder& folder);
    [[nodiscard]] static PersistedState normalized(PersistedState state, int limit);
    // Latest first; equal instants by ascending upper-case id text; at most `limit`.
    [[nodiscard]] static QList<OperationRecord> mostRecent(QList<OperationRecord> records, int limit);

    // The file format: compact JSON, sorted keys, dates as seconds since 2001-01-01 UTC.
    [[nodiscard]] static QByteArray encode(const PersistedState& state);
    [[nodiscard]] static std::expected<PersistedState, LocalMetadataStoreError> decode(const QByteArray& bytes);

private:
    LocalMetadataStore(QString storagePath, int maximumOperationRecords, PersistedState state)
        : m_storagePath(std::move(storagePath)), m_maximumOperationRecords(maximumOperationRecords),
          m_state(std::move(state))
    {
    }

    // Normalises, writes atomically, and only then replaces the state in memory. When the folder
    // cannot be synced the file may already hold the new state, yet the write fails and memory keeps
    // the old one: the caller must treat the change as not saved.
    [[nodiscard]] std::expected<void, LocalMetadataStoreError> write(PersistedState next);

    QString m_storagePath;
    int m_maximumOperationRecords;
    PersistedState m_state;
    FileWriter m_writeFile = DurableFile::write;
};

} // namespace quorvel
