#include "services/QuorvelUpdater.h"

namespace quorvel {

void QuorvelUpdater::setAutomaticallyChecksForUpdates(bool enabled)
{
    const bool effective = enabled && m_canCheckForUpdates;
    // Re-announced also when refused, so a switch that was flipped shows the value again.
    m_automaticallyChecksForUpdates = effective;
    Q_EMIT automaticallyChecksForUpdatesChanged();
}

void QuorvelUpdater::recordAvailableUpdate(const QString& displayVersion)
{
    if (displayVersion == m_availableVersion)
        return;
    m_availableVersion = displayVersion;
    Q_EMIT availableVersionChanged();
}

} // namespace quorvel
