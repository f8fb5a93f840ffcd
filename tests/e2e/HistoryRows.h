#pragma once

#include <QList>
#include <QString>

#include <expected>

namespace quorvel::test {

// The rows of a history database as the program left them, read through a read-only connection
// so the test can never change what it checks.
struct HistoryRow
{
    QString fileName;
    QString sourcePath;
    QString destinationPath;
    bool succeeded = false;
    QString trigger;
    QString operationKind;
};

[[nodiscard]] std::expected<QList<HistoryRow>, QString> readHistoryRows(const QString& databasePath);

} // namespace quorvel::test
