/*
 * Carries the outcome of a failed start as a comparable value: a code, the full path and an errno.
 * The constructor is private, so new errors are built through the two named factories, which keep
 * each code paired with a fitting error number.
 */
#pragma once

#include <QString>

namespace quorvel {

// Why a FileFinalizationMonitor could not start.
class FileFinalizationMonitorError
{
public:
    enum class Code { unableToOpen, notRegularFile };

    [[nodiscard]] static FileFinalizationMonitorError unableToOpen(const QString& path, int errorNumber)
    {
        return {Code::unableToOpen, path, errorNumber};
    }
    [[nodiscard]] static FileFinalizationMonitorError notRegularFile(const QString& path)
    {
        // No errno is kept for this case, even when it was fstat() that failed in start().
        return {Code::notRegularFile, path, 0};
    }

    [[nodiscard]] Code code() const { return m_code; }
    [[nodiscard]] const QString& path() const { return m_path; }
    [[nodiscard]] int errorNumber() const { return m_errorNumber; }
    // Shown to the user: names the file by its last path component.
    [[nodiscard]] QString description() const;

    friend bool operator==(const FileFinalizationMonitorError&, const FileFinalizationMonitorError&) = default;

private:
    FileFinalizationMonitorError(Code code, QString path, int errorNumber)
        : m_code(code), m_path(std::move(path)), m_errorNumber(errorNumber)
    {
    }

    Code m_code;
    QString m_path;
    int m_errorNumber;
};

} // namespace quorvel
