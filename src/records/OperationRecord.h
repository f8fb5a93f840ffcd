#pragma once

#include "records/HistoryClassification.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace quorvel {

// One filing attempt or managed-folder migration, as the history keeps it.
struct OperationRecord
{
    QUuid id;
    QString fileName;        // last path component of the item
    QString sourcePath;      // absolute path before the attempt
    QString destinationPath; // path given (or, for a failure, chosen) by the attempt
    QDateTime performedAt;   // when the attempt ended
    bool succeeded = false;
    std::optional<QString> errorMessage; // user-facing reason of a failure
    HistoryFileCategory fileCategory = HistoryFileCategory::unknown;
    HistoryOperationTrigger trigger = HistoryOperationTrigger::automaticDownload;
    HistoryOperationKind operationKind = HistoryOperationKind::fileMove;

    OperationRecord() = default;
    // Without a category the record takes the classifier's category of `fileName`.
    OperationRecord(QUuid id, QString fileName, QString sourcePath, QString destinationPath, QDateTime performedAt,
                    bool succeeded, std::optional<QString> errorMessage,
                    std::optional<HistoryFileCategory> fileCategory, HistoryOperationTrigger trigger,
                    HistoryOperationKind operationKind);

    // The canonical upper-case 8-4-4-4-12 text records and rows store.
    [[nodiscard]] QString idText() const { return uuidText(id); }
    [[nodiscard]] static QString uuidText(const QUuid& uuid);
    // Accepts exactly the 8-4-4-4-12 hexadecimal form, in either case.
    [[nodiscard]] static std::optional<QUuid> parseUuid(QStringView text);

    friend bool operator==(const OperationRecord&, const OperationRecord&) = default;
};

} // namespace quorvel
