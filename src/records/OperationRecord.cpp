/*
 * Fills in history records and converts their ids to and from text; parseUuid reads back what
 * uuidText writes.
 */
#include "records/OperationRecord.h"

#include "records/FileTypeClassifier.h"

namespace quorvel {

// The category fallback reads this->fileName because the parameter has already been moved from;
// this relies on fileName being declared before fileCategory, since members initialise in
// declaration order.
OperationRecord::OperationRecord(QUuid id, QString fileName, QString sourcePath, QString destinationPath,
                                 QDateTime performedAt, bool succeeded, std::optional<QString> errorMessage,
                                 std::optional<HistoryFileCategory> fileCategory, HistoryOperationTrigger trigger,
                                 HistoryOperationKind operationKind)
    : id(id), fileName(std::move(fileName)), sourcePath(std::move(sourcePath)),
      destinationPath(std::move(destinationPath)), performedAt(std::move(performedAt)), succeeded(succeeded),
      errorMessage(std::move(errorMessage)),
      fileCategory(fileCategory.value_or(FileTypeClassifier::category(this->fileName))), trigger(trigger),
      operationKind(operationKind)
{
}

QString OperationRecord::uuidText(const QUuid& uuid)
{
    // QUuid yields lower-case hex digits, hence the upper-casing.
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> OperationRecord::parseUuid(QStringView text)
{
    // Keeps text[i] within bounds below and refuses the 38-character braced form.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < 36; ++i) {
        const char16_t c = text[i].unicode();
        // Hyphens end the groups of 8, 4, 4 and 4 digits, so the second sits at 8 + 1 + 4 = 13.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return std::nullopt;
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) {
            return std::nullopt;
        }
    }
    // The form is checked above, so a null result here is the nil UUID itself.
    return QUuid::fromString(text);
}

} // namespace quorvel
