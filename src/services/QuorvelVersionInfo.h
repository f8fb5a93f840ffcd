#pragma once

#include <QString>

namespace quorvel {

// The running program's version and build texts, read once.
struct QuorvelVersionInfo
{
    static inline const QString unknownText = QStringLiteral("未知");

    QString version;
    QString build;

    // The build's own texts; either is "未知" when the build did not set it.
    [[nodiscard]] static const QuorvelVersionInfo& current();
};

} // namespace quorvel
