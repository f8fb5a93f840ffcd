/*
 * Sets up a store upgrade that a test can hold open: one part writes an old history database, the
 * other blocks the opening of the history store on a semaphore until released.
 */
#include "HeldStoreUpgrade.h"

#include "records/HistoryClassification.h"
#include "records/SqliteConnection.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {

void writeFirstVersionHistory(const QString& path)
{
    // SQLite creates a missing database file but not its folder.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    auto connection = SqliteConnection::open(path);
    ASSERT_TRUE(connection.has_value());
    const QString script =
        u"CREATE TABLE history_records (id TEXT PRIMARY KEY NOT NULL, file_name TEXT NOT NULL,"
        u" source_path TEXT NOT NULL, destination_path TEXT NOT NULL, performed_at REAL NOT NULL,"
        u" succeeded INTEGER NOT NULL CHECK (succeeded IN (0, 1)), error_message TEXT,"
        u" file_category TEXT NOT NULL, classifier_version INTEGER NOT NULL, trigger TEXT NOT NULL,"
        u" operation_kind TEXT NOT NULL);"
        u"INSERT INTO history_records VALUES ('00000000-0000-0000-0000-000000000001', 'old.pdf', '/d/old.pdf',"
        u" '/d/day/old.pdf', 800000000, 1, NULL, '%1', 1, '%2', '%3');"
        u"PRAGMA user_version = 1;"_s.arg(rawValue(HistoryFileCategory::document),
                                          rawValue(HistoryOperationTrigger::automaticDownload),
                                          rawValue(HistoryOperationKind::fileMove));
    ASSERT_TRUE(connection->execute(script).has_value());
}

HeldUpgrade::HeldUpgrade(ControllerTestEnvironment& environment)
{
    QuorvelControllerStoreFactory factory = QuorvelControllerStoreFactory::defaultFiles();
    // The lambda shares ownership of the semaphore, so it stays valid even if the opening outlives
    // this object.
    factory.openHistoryStore = [gate = m_gate, open = factory.openHistoryStore] {
        gate->acquire();
        return open();
    };
    environment.storeFactory = std::move(factory);
}

void HeldUpgrade::release()
{
    // A single permit lets one opening through. The flag keeps the destructor, which also calls
    // this, from adding a second after an explicit release.
    if (!m_released)
        m_gate->release();
    m_released = true;
}

} // namespace quorvel::test
