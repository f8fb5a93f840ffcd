#pragma once

#include <QString>

namespace quorvel {

// Why a DownloadsTreeEventMonitor could not start. The description is the fixed user-facing text;
// `reason()` adds what the system reported (for instance an exhausted watch limit) where known.
class DownloadsTreeEventMonitorError
{
public:
    enum class Code { unableToCreateStream, unableToStartStream };

    [[nodiscard]] static DownloadsTreeEventMonitorError unableToCreateStream(const QString& rootPath,
                                                                             int errorNumber = 0)
    {
        return {Code::unableToCreateStream, rootPath, errorNumber};
    }
    [[nodiscard]] static DownloadsTreeEventMonitorError unableToStartStream(const QString& rootPath,
                                                                            int errorNumber = 0)
    {
        return {Code::unableToStartStream, rootPath, errorNumber};
    }

    [[nodiscard]] Code code() const { return m_code; }
    [[nodiscard]] const QString& path() const { return m_path; }
    [[nodiscard]] int errorNumber() const { return m_errorNumber; }
    [[nodiscard]] QString description() const;
    // The system's explanation, empty when there is none.
    [[nodiscard]] QString reason() const;

    friend bool operator==(const DownloadsTreeEventMonitorError&, const DownloadsTreeEventMonitorError&) = default;

private:
    DownloadsTreeEventMonitorError(Code code, QString path, int errorNumber)
        : m_code(code), m_path(std::move(path)), m_errorNumber(errorNumber)
    {
    }

    Code m_code;
    QString m_path;
    int m_errorNumber;
};

} // namespace quorvel
