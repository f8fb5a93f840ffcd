#pragma once

#include "platform/DurableFile.h"
#include "records/HistoryStoreError.h"

#include <QString>

#include <variant>

namespace quorvel {

// Why an export failed: the database (query, decoding) or the file system while creating the
// temporary file, writing it and putting it in place, passed on as it reported it.
struct HistoryExportError
{
    std::variant<HistoryStoreError, DurableFile::Failure> cause;

    [[nodiscard]] QString description() const
    {
        return std::visit([](const auto& error) { return error.description(); }, cause);
    }

    friend bool operator==(const HistoryExportError&, const HistoryExportError&) = default;
};

} // namespace quorvel
