#pragma once

#include "controller/ExistingFileOrganizationScope.h"

#include <QObject>

#include <QCoroTask>

namespace quorvel {

struct ControllerContext;

// Manual runs over the files already in the Downloads folder. Not built yet: until then a run
// does nothing.
class ExistingFilesOrganizer : public QObject
{
    Q_OBJECT

public:
    explicit ExistingFilesOrganizer(ControllerContext& context, QObject* parent = nullptr)
        : QObject(parent), m_context(context)
    {
    }

    QCoro::Task<> organizeExistingFiles(ExistingFileOrganizationScope scope)
    {
        static_cast<void>(scope);
        co_return;
    }

private:
    [[maybe_unused]] ControllerContext& m_context;
};

} // namespace quorvel
