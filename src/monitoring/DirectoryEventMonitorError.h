#pragma once

#include <QString>

namespace quorvel {

// Why a DirectoryEventMonitor could not start or rearm. `unreadable` stands for the file system's
// own error when the folder's kind cannot be read (a missing path, a parent without search access).
class DirectoryEventMonitorError
{
public:
    enum class Code { notDirectory, unableToOpen, notStarted, unreadable };

    [[nodiscard]] static DirectoryEventMonitorError notDirectory(const QString& path);
    [[nodiscard]] static DirectoryEventMonitorError unableToOpen(const QString& path, int errorNumber);
    [[nodiscard]] static DirectoryEventMonitorError notStarted();
    [[nodiscard]] static DirectoryEventMonitorError unreadable(const QString& path, int errorNumber);

    [[nodiscard]] Code code() const { return m_code; }
    [[nodiscard]] const QString& path() const { return m_path; }
    [[nodiscard]] int errorNumber() const { return m_errorNumber; }
    [[nodiscard]] QString description() const;

    friend bool operator==(const DirectoryEventMonitorError&, const DirectoryEventMonitorError&) = default;

private:
    DirectoryEventMonitorError(Code code, QString path, int errorNumber)
        : m_code(code), m_path(std::move(path)), m_errorNumber(errorNumber)
    {
    }

    Code m_code;
    QString m_path;
    int m_errorNumber;
};

} // namespace quorvel
