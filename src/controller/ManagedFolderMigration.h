#pragma once

#include <QObject>

#include <QCoroTask>

namespace quorvel {

struct ControllerContext;

// Day folders that age into month and year folders. The migration passes are not built yet:
// until then a pass does nothing and there is no running pass to cancel.
class ManagedFolderMigration : public QObject
{
    Q_OBJECT

public:
    explicit ManagedFolderMigration(ControllerContext& context, QObject* parent = nullptr)
        : QObject(parent), m_context(context)
    {
    }

    QCoro::Task<> migrateManagedFolders() { co_return; }
    void cancelRunningMigration() {}

private:
    [[maybe_unused]] ControllerContext& m_context;
};

} // namespace quorvel
