#pragma once

#include "AccessibilityProbe.h"
#include "ControllerTestEnvironment.h"

#include "controller/ControllerContext.h"
#include "controller/ControllerState.h"
#include "controller/QuorvelController.h"
#include "controller/TodayDownloads.h"
#include "services/FinderFolderPresenter.h"
#include "services/FreedesktopFileManager.h"
#include "services/QuorvelUpdater.h"
#include "support/TaskRunner.h"

#include <QDateTime>
#include <QDir>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>

namespace quorvel::test {

// A real controller over temporary stores, preferences and Downloads folder, with a file manager
// that records what it was asked to open.
class ViewTestFixture : public ::testing::Test
{
protected:
    ViewTestFixture()
    {
        m_environment.folderPresenter = std::make_shared<FinderFolderPresenter>(
            std::make_shared<FreedesktopFileManager>(QStringLiteral("unix:path=/nonexistent/bus")),
            [this](QString path) -> QCoro::Task<bool> {
                m_openedPaths.append(path);
                co_return true;
            },
            [] { return QList<FinderFolderPresenter::Screen>{}; });
        m_controller = m_environment.makeController();
    }

    [[nodiscard]] QuorvelController& controller() { return *m_controller; }
    [[nodiscard]] ControllerState& state() { return m_controller->context().state; }
    [[nodiscard]] TodayDownloads& today() { return m_controller->today(); }

    // Authorises the temporary Downloads folder the way the user does, through the chooser.
    void authorize()
    {
        m_environment.chooser.answer = m_environment.downloads();
        ASSERT_TRUE(runVoidTask(m_controller->chooseDownloadsFolder()));
        ASSERT_TRUE(state().hasFolderAccess());
    }

    [[nodiscard]] QString todayFolder() { return today().todayFolderPath().value_or(QString()); }

    // A file (or folder) in today's folder that was last changed today at `time`.
    QString addTodayItem(const QString& name, QTime time, bool isDirectory = false)
    {
        const QString folder = todayFolder();
        QDir().mkpath(folder);
        const QString path = folder + u'/' + name;
        if (isDirectory) {
            QDir().mkpath(path);
        } else {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("content");
        }
        const qint64 seconds = QDateTime(QDate::currentDate(), time).toSecsSinceEpoch();
        const timespec stamp{seconds, 0};
        const timespec times[2] = {stamp, stamp};
        EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        return path;
    }

    // Installs a companion that accepts files, in the temporary XDG data folder.
    void installCompanion()
    {
        m_environment.tree().writeFile(QStringLiteral("data/applications/com.stowly.app.desktop"),
                                       "[Desktop Entry]\nType=Application\nName=Stowly\nExec=/bin/true %F\n"
                                       "X-StowlyExternalFileImportVersion=1\n");
    }

    ControllerTestEnvironment m_environment;
    QStringList m_openedPaths;
    std::unique_ptr<QuorvelController> m_controller;
    QuorvelUpdater m_updater{false, m_environment.settings(), QuorvelVersionInfo::current()};
};

} // namespace quorvel::test
