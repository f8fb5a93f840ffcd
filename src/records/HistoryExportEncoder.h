#pragma once

#include "records/HistoryExportFormat.h"
#include "records/OperationRecord.h"

#include <QByteArray>

#include <optional>

namespace quorvel {

// The bytes of an exported history file, produced piece by piece so that records can be written
// as they are read: preamble(), then record() for each record in order, then epilogue().
class HistoryExportEncoder
{
public:
    explicit HistoryExportEncoder(HistoryExportFormat format) : m_format(format) {}

    [[nodiscard]] QByteArray preamble() const;
    // The record with whatever separates it from the one before; nothing when a text of the
    // record cannot be written as UTF-8 (a lone surrogate).
    [[nodiscard]] std::optional<QByteArray> record(const OperationRecord& record);
    [[nodiscard]] QByteArray epilogue() const;

    // Whole seconds in UTC, e.g. 2024-05-03T08:15:30Z; the fraction is cut off.
    [[nodiscard]] static QString timestamp(const QDateTime& date);

private:
    [[nodiscard]] static std::optional<QByteArray> csvLine(const OperationRecord& record);
    [[nodiscard]] static std::optional<QByteArray> jsonObject(const OperationRecord& record);

    HistoryExportFormat m_format;
    bool m_hasWrittenRecord = false;
};

} // namespace quorvel
