#pragma once

#include "monitoring/InotifyHub.h"
#include "monitoring/InotifyListener.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace quorvel {

// Watches the file that names the system's time zone (/etc/localtime). It is usually a link that
// is replaced by a rename, which a watch on the file itself would not follow, so the folder is
// watched for that one name. Raw: one change of the zone may report several times.
class LocalTimeFileWatch : public QObject, private InotifyListener
{
    Q_OBJECT

public:
    // `hub` must outlive the watch.
    explicit LocalTimeFileWatch(const QString& path, InotifyHub& hub, QObject* parent = nullptr);
    ~LocalTimeFileWatch() override;
    LocalTimeFileWatch(const LocalTimeFileWatch&) = delete;
    LocalTimeFileWatch& operator=(const LocalTimeFileWatch&) = delete;

    // errno of adding the watch, 0 while watching.
    [[nodiscard]] int error() const { return m_error; }

Q_SIGNALS:
    void changed();

private:
    void inotifyEvent(const InotifyEvent& event) override;
    void inotifyOverflow() override;

    InotifyHub& m_hub;
    InotifyHub::Registration m_registration;
    QByteArray m_fileName;
    int m_error = 0;
};

} // namespace quorvel
