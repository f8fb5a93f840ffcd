#pragma once

#include "controller/QuorvelController.h"
#include "core/ManagedDayFolder.h"
#include "records/OperationRecord.h"
#include "services/FinderFolderPresenter.h"
#include "services/FolderChooser.h"
#include "services/SaveFileChooser.h"
#include "support/FakeNotificationCenter.h"
#include "support/TemporaryTree.h"

#include <QSettings>

#include <memory>

namespace quorvel::test {

// Answers every chooser with a fixed folder (or with a cancel).
class FixedFolderChooser : public FolderChooser
{
public:
    std::optional<QString> answer;
    int shown = 0;

    QCoro::Task<std::optional<QString>> chooseFolder(FolderChooserRequest) override
    {
        ++shown;
        co_return answer;
    }
};

// Answers every save dialog with a fixed file (or with a cancel), keeping the requests.
class FixedSaveFileChooser : public SaveFileChooser
{
public:
    std::optional<QString> answer;
    QList<SaveFileChooserRequest> requests;

    QCoro::Task<std::optional<QString>> chooseSaveFile(SaveFileChooserRequest request) override
    {
        requests.append(std::move(request));
        co_return answer;
    }
};

// A user's home in a temporary folder: HOME and the XDG folders point into it, the user's
// Downloads folder is "<home>/Downloads", and the preferences are an INI file there.
class ControllerTestEnvironment
{
public:
    ControllerTestEnvironment();

    [[nodiscard]] QString home() const { return m_tree.root(); }
    [[nodiscard]] QString downloads() const { return m_tree.path(QStringLiteral("Downloads")); }
    [[nodiscard]] TemporaryTree& tree() { return m_tree; }
    [[nodiscard]] QSettings& settings() { return *m_settings; }
    [[nodiscard]] QString settingsPath() const { return m_tree.path(QStringLiteral("config/Quorvel.conf")); }
    // Points the user's Downloads folder somewhere else (user-dirs.dirs).
    void setUserDownloadsFolder(const QString& path);

    // Stores in real files under the temporary home.
    [[nodiscard]] QuorvelControllerStores openStores();
    // A controller over real stores, the recording centre and the fixed chooser.
    [[nodiscard]] std::unique_ptr<QuorvelController> makeController(bool injectStores = true);
    // Leaves every scan to the test (the debounce and retry timers out of the way, tree changes no
    // longer starting scans), then authorises the Downloads folder through the fixed chooser and waits
    // for the folder's own work.
    [[nodiscard]] bool authorizeWithScansLeftToTheTest(QuorvelController& controller);

    std::shared_ptr<FakeNotificationCenter> notifications = std::make_shared<FakeNotificationCenter>();
    FixedFolderChooser chooser;
    FixedSaveFileChooser saveChooser;
    // Absent: the system's clock.
    std::optional<WallClock> clock;
    // How a controller without injected stores opens them; absent: the default files.
    std::optional<QuorvelControllerStoreFactory> storeFactory;
    // Absent: a presenter that reaches no file manager and opens nothing.
    std::shared_ptr<FinderFolderPresenter> folderPresenter;

private:
    TemporaryTree m_tree;
    std::unique_ptr<QSettings> m_settings;
};

// Straight from the controller's stores, waiting for the answer.
[[nodiscard]] QList<OperationRecord> historyOf(QuorvelController& controller);
[[nodiscard]] QList<ManagedDayFolder> managedFoldersOf(QuorvelController& controller);
[[nodiscard]] bool saveManagedFolder(QuorvelController& controller, const ManagedDayFolder& folder);

} // namespace quorvel::test
