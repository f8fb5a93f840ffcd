#pragma once

#include "monitoring/FileChangeKind.h"
#include "monitoring/InotifyHub.h"
#include "monitoring/InotifyListener.h"

#include <QString>

#include <sys/stat.h>

#include <expected>
#include <functional>
#include <memory>

namespace quorvel {

// The event source of one folder or file: a hub registration on the object itself, translating its
// records into change kinds and gathering them until the owner takes them, so one burst costs one
// delivery. It never holds the object open. Destroying it releases the registration.
class InotifyObjectWatch final : public InotifyListener
{
public:
    enum class ObjectKind { directory, file };

    // `descriptor` refers to the object (O_PATH is enough) and `status` is its fstat; the descriptor
    // is only used to place the watch. `onPending` runs when kinds become pending after none were.
    [[nodiscard]] static std::expected<std::unique_ptr<InotifyObjectWatch>, int>
    create(InotifyHub& hub, int descriptor, const struct stat& status, const QString& path, ObjectKind kind,
           FileChangeKinds eventMask, std::function<void()> onPending);

    ~InotifyObjectWatch() override;
    InotifyObjectWatch(const InotifyObjectWatch&) = delete;
    InotifyObjectWatch& operator=(const InotifyObjectWatch&) = delete;

    // The kinds gathered since the last call; empties the set.
    [[nodiscard]] FileChangeKinds takePending();

    void inotifyEvent(const InotifyEvent& event) override;
    void inotifyOverflow() override;

private:
    InotifyObjectWatch(InotifyHub& hub, const struct stat& status, const QString& path, ObjectKind kind,
                       FileChangeKinds eventMask, std::function<void()> onPending);
    [[nodiscard]] FileChangeKinds kindsOf(quint32 mask, bool hasName) const;
    void add(FileChangeKinds kinds);
    [[nodiscard]] bool namesWatchedObject() const;

    InotifyHub& m_hub;
    InotifyHub::Registration m_registration;
    QString m_path;
    dev_t m_device;
    ino_t m_inode;
    ObjectKind m_kind;
    FileChangeKinds m_eventMask;
    FileChangeKinds m_pending;
    bool m_moved = false;
    std::function<void()> m_onPending;
};

} // namespace quorvel
