#pragma once

#include <QString>

namespace quorvel {

// A folder that could not be listed: the platform's error, unchanged.
struct FileCandidateScannerError
{
    int errorCode = 0; // errno
    QString path;

    [[nodiscard]] QString description() const;

    friend bool operator==(const FileCandidateScannerError&, const FileCandidateScannerError&) = default;
};

} // namespace quorvel
