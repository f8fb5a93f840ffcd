#pragma once

#include "ControllerTestEnvironment.h"

#include <QSemaphore>
#include <QString>

#include <memory>

namespace quorvel::test {

// Writes a history database as the first version wrote it, holding one record ("old.pdf"), so
// opening it upgrades it.
void writeFirstVersionHistory(const QString& path);

// The history store's open waits until the test lets it go on.
class HeldUpgrade
{
public:
    explicit HeldUpgrade(ControllerTestEnvironment& environment);
    ~HeldUpgrade() { release(); }
    HeldUpgrade(const HeldUpgrade&) = delete;
    HeldUpgrade& operator=(const HeldUpgrade&) = delete;

    void release();

private:
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
    bool m_released = false;
};

} // namespace quorvel::test
