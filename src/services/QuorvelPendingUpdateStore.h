#pragma once

#include "services/QuorvelPendingUpdateInfo.h"

#include <QString>

#include <optional>

class QSettings;

namespace quorvel {

// Remembers a found update across launches as the JSON object {"displayVersion": …, "build": …}
// under one preferences key, until a build at least as new runs.
class QuorvelPendingUpdateStore
{
public:
    static inline const QString defaultKey = QStringLiteral("Quorvel.PendingUpdate");

    // `defaults` must outlive the store.
    explicit QuorvelPendingUpdateStore(QSettings& defaults, QString key = defaultKey);

    [[nodiscard]] const QString& key() const { return m_key; }

    void record(const QString& displayVersion, const QString& build);
    // The record when its build is newer than `runningBuild`. A record that is not newer (installed
    // or superseded) or cannot be decoded is removed.
    [[nodiscard]] std::optional<QuorvelPendingUpdateInfo> pendingUpdate(const QString& runningBuild);
    void remove();

private:
    [[nodiscard]] std::optional<QuorvelPendingUpdateInfo> decoded() const;

    QSettings& m_defaults;
    QString m_key;
};

} // namespace quorvel
