#pragma once

#include <QObject>

namespace quorvel {

struct ControllerContext;

// Today's list and its monitor, opening and revealing folders, the companion hand-off. Not built
// yet: until then these do nothing (there is no list, no monitor and no companion check).
class TodayDownloads : public QObject
{
    Q_OBJECT

public:
    explicit TodayDownloads(ControllerContext& context, QObject* parent = nullptr) : QObject(parent), m_context(context)
    {
    }

    void refreshTodayFilesNow() {}
    void stopTodayMonitor() {}
    void clearTodayFiles() {}
    void refreshStowlyIntegrationStatus() {}

private:
    [[maybe_unused]] ControllerContext& m_context;
};

} // namespace quorvel
