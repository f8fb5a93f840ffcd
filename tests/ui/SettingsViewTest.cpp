/*
 * Drives the settings view through its accessibility tree and checks that what it shows agrees
 * with the controller's state, the stored preferences and the files on disk. Each test builds a
 * view over the fixture's controller, finds elements by their accessible names, presses them and
 * reads the outcome back. Results that come on a later turn of the event loop are waited for with
 * a time limit. An element belongs to the view it was found in, so it must be looked up again once
 * show() has replaced that view.
 */
#include "ViewTestFixture.h"

#include "services/StowlyIntegrationContract.h"
#include "ui/SettingsView.h"
#include "ui/StowlyIntegrationStatusRow.h"
#include "ui/ThemedLabel.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QPushButton>
#include <QTabWidget>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;
using test::AccessibilityProbe;

const QStringList organizationRows = {u"立即整理现有文件"_s, u"深度整理子文件夹…"_s, u"打开“下载”文件夹"_s};

// Receives the addresses QDesktopServices would open.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    // Kept in order of arrival, so comparing the whole list also catches a second, unwanted
    // opening.
    QList<QUrl> opened;

public Q_SLOTS:
    // QDesktopServices calls this by name through the meta-object, so it must stay a slot that
    // takes a single QUrl.
    void open(const QUrl& url) { opened.append(url); }
};

// The view is a member of the derived class, so it is destroyed before the fixture's controller
// and updater, which it was built on.
class SettingsViewTest : public test::ViewTestFixture
{
protected:
    // May be called again within a test. The new view is built before the old one is released, so
    // for a moment both exist on the same controller.
    SettingsView& show()
    {
        m_view = std::make_unique<SettingsView>(controller(), m_updater);
        m_view->show();
        return *m_view;
    }

    // Built afresh on each call, so it looks into the view of the moment; show() must have run
    // first.
    [[nodiscard]] AccessibilityProbe probe() const { return AccessibilityProbe(m_view.get()); }
    [[nodiscard]] QTabWidget* tabs() const { return m_view->findChild<QTabWidget*>(u"settingsTabs"_s); }
    // Records a failure for a missing element but still returns null, since ASSERT macros cannot
    // be used in a function that returns a value. A caller that dereferences the result needs its
    // own ASSERT_NE to stop the test.
    [[nodiscard]] QAccessibleInterface* element(const QString& name) const
    {
        QAccessibleInterface* found = probe().find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    // Null until show(); a test may reset it early to end the view while an operation is still
    // running.
    std::unique_ptr<SettingsView> m_view;
};

TEST_F(SettingsViewTest, WithoutAccessTheOrganisationRowsAreDisabledAndTheFolderIsUnauthorised)
{
    show();
    for (const QString& name : organizationRows) {
        SCOPED_TRACE(name.toStdString());
        QAccessibleInterface* row = element(name);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->state().disabled);
        EXPECT_EQ(row->role(), QAccessible::Button);
        // No children means the row is read out as one button, not as a button with separate
        // labels inside.
        EXPECT_EQ(row->childCount(), 0);
    }
    EXPECT_TRUE(probe().hasElement(u"尚未授权"_s));
    QAccessibleInterface* choose = element(u"选择文件夹…"_s);
    ASSERT_NE(choose, nullptr);
    EXPECT_EQ(AccessibilityProbe::hint(choose), u"选择并授权当前用户的下载文件夹"_s);

    // The chooser's answer must be in place before the press, because the press is what asks for
    // it.
    m_environment.chooser.answer = m_environment.downloads();
    ASSERT_TRUE(AccessibilityProbe::press(choose));
    // Access is granted asynchronously; the rows are read only after the state has changed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state().hasFolderAccess(); }, 10000));
    for (const QString& name : organizationRows)
        EXPECT_FALSE(element(name)->state().disabled) << name.toStdString();
    EXPECT_TRUE(probe().hasElement(u"重新授权…"_s));
    EXPECT_EQ(m_view->findChild<ThemedLabel*>(u"settingsFolderName"_s)->text(), state().folderDisplayName());
}

TEST_F(SettingsViewTest, TheOrganisationRowsCallTheirOperations)
{
    // Comes before show() because these rows are disabled while there is no folder access.
    authorize();
    int deepConfirmations = 0;
    // The callback only counts, so the deep run is asked for but not confirmed. The count is read
    // right after the press: the request has to arrive during it.
    controller().onRequestDeepOrganizationConfirmation = [&] { ++deepConfirmations; };
    show();
    QAccessibleInterface* deep = element(u"深度整理子文件夹…"_s);
    EXPECT_EQ(AccessibilityProbe::hint(deep), u"处理顶层和下一层文件夹，执行前会再次确认"_s);
    ASSERT_TRUE(AccessibilityProbe::press(deep));
    EXPECT_EQ(deepConfirmations, 1);

    const QString existing = m_environment.tree().writeFile(u"Downloads/notes.txt"_s, "notes");
    QAccessibleInterface* organize = element(u"立即整理现有文件"_s);
    EXPECT_EQ(AccessibilityProbe::hint(organize), u"整理顶层文件及已识别的解压文件夹，保留文件夹内部结构"_s);
    ASSERT_TRUE(AccessibilityProbe::press(organize));
    // The file leaving its old path is the sign of success; where it went is not checked here.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(existing); }, 10000)) << "the top level was organised";
}

TEST_F(SettingsViewTest, EachSwitchShowsAndChangesItsSetting)
{
    struct Row
    {
        QString title;
        QString hint;
        std::function<bool(const ControllerState&)> value;
        // Also decides which checks a row gets: a named key is read back from the settings, while
        // the login switch is checked through its autostart entry after the loop.
        QString preference; // empty: not a preference
    };
    const QList<Row> rows = {
        {u"整理解压文件夹"_s, u"核对 ZIP、RAR 或 7z 的目录清单，等待文件夹稳定后整体归档"_s,
         [](const ControllerState& s) { return s.organizeExtractedFoldersEnabled(); },
         u"Quorvel.OrganizeExtractedFolders"_s},
        {u"延迟整理"_s, u"开启后保留当天下载，次日自动整理昨日及更早的文件；立即整理不受影响"_s,
         [](const ControllerState& s) { return s.delayedOrganizationEnabled(); },
         u"Quorvel.DelayedOrganizationEnabled"_s},
        {u"登录时自动启动"_s,
         u"控制登录 macOS 后是否自动运行 Quorvel"_s,
         [](const ControllerState& s) { return s.launchAtLogin(); },
         {}},
    };
    show();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title.toStdString());
        QAccessibleInterface* toggle = element(row.title);
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(toggle->role(), QAccessible::CheckBox);
        EXPECT_EQ(AccessibilityProbe::hint(toggle), row.hint);
        // The hint belongs to the switch as its description and must not appear as an element of
        // its own.
        EXPECT_FALSE(probe().hasElement(row.hint)) << "the hint is not shown";
        // Expectations come from the value found, not from assumed defaults. If it was false, the
        // press must make the state, the switch and the stored preference true.
        const bool before = row.value(state());
        EXPECT_EQ(toggle->state().checked, before);

        ASSERT_TRUE(AccessibilityProbe::press(toggle));
        EXPECT_EQ(row.value(state()), !before);
        EXPECT_EQ(toggle->state().checked, !before);
        if (!row.preference.isEmpty()) {
            EXPECT_EQ(m_environment.settings().value(row.preference).toBool(), !before);
        }

        // A change made elsewhere is shown too.
        if (row.preference == u"Quorvel.DelayedOrganizationEnabled"_s) {
            // The press moved the setting to !before; this moves it back without touching the
            // switch, so the check passes only if the view follows the controller's state.
            controller().setDelayedOrganizationEnabled(before);
            EXPECT_EQ(toggle->state().checked, before);
        }
    }
    // The single press in the loop has to leave the entry written, so the login switch is expected
    // to start off.
    EXPECT_TRUE(QFileInfo::exists(m_environment.tree().path(u"config/autostart/com.tessmark.Quorvel.desktop"_s)));
}

TEST_F(SettingsViewTest, ARefusedNotificationPermissionLeavesTheSwitchOff)
{
    struct Row
    {
        const char* title;
        bool granted;
    };
    for (const Row& row : {Row{"refused", false}, Row{"granted", true}}) {
        SCOPED_TRACE(row.title);
        m_environment.notifications->grantsAuthorization = row.granted;
        // Both rounds start from off, so the press is a request to turn notifications on.
        controller().context().state.setNotificationsEnabled(false);
        show();
        QAccessibleInterface* toggle = element(u"整理完成通知"_s);
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(AccessibilityProbe::hint(toggle), u"控制每批文件整理完成后的系统通知"_s);
        // The list of requests grows over both rounds, so a new request is recognised by comparing
        // with the count before the press.
        const qsizetype asked = m_environment.notifications->authorizationRequests.size();
        ASSERT_TRUE(AccessibilityProbe::press(toggle));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return m_environment.notifications->authorizationRequests.size() > asked; }, 10000));
        // The answer arrives on a later turn of the event loop; the switch then shows it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return state().notificationsEnabled() == row.granted; }, 10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return toggle->state().checked == row.granted; }, 10000));
        // In the refused round the expected "off" may already hold before the answer is handled.
        // Another 50 ms of event loop lets a late change show itself.
        QTest::qWait(50);
        EXPECT_EQ(toggle->state().checked, row.granted);
        EXPECT_EQ(m_environment.settings().value(u"Quorvel.NotificationsEnabled"_s).toBool(), row.granted);
    }
}

TEST_F(SettingsViewTest, AnOperationEndingAfterTheViewIsGoneChangesOnlyTheController)
{
    show();
    ASSERT_TRUE(AccessibilityProbe::press(element(u"整理完成通知"_s)));
    // Nothing may run the event loop between the press and this reset, or the answer could arrive
    // while the view still exists.
    m_view.reset(); // the permission is answered on a later turn of the event loop
    ASSERT_TRUE(QTest::qWaitFor([&] { return state().notificationsEnabled(); }, 10000));
}

TEST_F(SettingsViewTest, UpdatesCannotBeCheckedWithoutAFeed)
{
    show();
    QAccessibleInterface* automatic = element(u"自动检查更新"_s);
    ASSERT_NE(automatic, nullptr);
    EXPECT_EQ(AccessibilityProbe::hint(automatic), u"每天在线检查一次新版本；不会上传文件或文件名"_s);
    EXPECT_TRUE(automatic->state().disabled);
    EXPECT_FALSE(automatic->state().checked);
    // Fails only if the press is accepted and also turns the automatic check on; a refused press
    // is fine.
    EXPECT_FALSE(AccessibilityProbe::press(automatic) && m_updater.automaticallyChecksForUpdates());

    QAccessibleInterface* check = element(u"检查更新…"_s);
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->state().disabled);
    EXPECT_EQ(AccessibilityProbe::hint(check), u"在线检查是否有可用的 Quorvel 新版本"_s);
    // Joining all names finds the text inside a longer name too, and the separator keeps a match
    // from spanning two names.
    EXPECT_FALSE(probe().names().join(u'|').contains(u"可更新"_s));
}

TEST_F(SettingsViewTest, ReopeningTheWelcomePageCallsThePresenterOnlyWhenOneIsInstalled)
{
    show();
    QAccessibleInterface* reopen = element(u"重新打开欢迎页面"_s);
    ASSERT_NE(reopen, nullptr);
    EXPECT_EQ(AccessibilityProbe::hint(reopen), u"再次查看首次运行时的介绍与设置页面"_s);
    ASSERT_TRUE(AccessibilityProbe::press(reopen)) << "nothing installed: nothing happens";

    int shown = 0;
    // Installed after the view was built, so the view has to look for the presenter at the moment
    // of the press.
    controller().onShowOnboarding = [&] { ++shown; };
    ASSERT_TRUE(AccessibilityProbe::press(reopen));
    EXPECT_EQ(shown, 1);
}

TEST_F(SettingsViewTest, TheExtensionsTabRefreshesTheCompanionEachTimeItIsShown)
{
    show();
    auto* status = m_view->findChild<StowlyIntegrationStatusRow*>(u"stowlyStatus"_s);
    ASSERT_NE(status, nullptr);
    tabs()->setCurrentIndex(1);
    EXPECT_EQ(status->title(), u"未检测到Stowly"_s);
    EXPECT_EQ(status->systemImage(), u"app.badge"_s);

    installCompanion();
    // Selecting the tab that is already current signals no change, so the test must leave the tab
    // and come back to have it shown again.
    tabs()->setCurrentIndex(0);
    tabs()->setCurrentIndex(1);
    EXPECT_EQ(status->title(), u"已连接Stowly"_s);
    EXPECT_EQ(status->description(), u"连接正常，可从今日下载、下载文件和整理记录直接暂存文件。"_s);
    EXPECT_TRUE(today().stowlyIntegrationAvailability().isReady());

    // Overwrites the installed entry with one that lacks the import version line. The companion is
    // still found, but no longer counts as compatible.
    m_environment.tree().writeFile(u"data/applications/com.stowly.app.desktop"_s,
                                   "[Desktop Entry]\nType=Application\nExec=/bin/true %F\n");
    QAccessibleInterface* recheck = element(u"重新检测"_s);
    ASSERT_NE(recheck, nullptr);
    EXPECT_EQ(AccessibilityProbe::hint(recheck), u"重新检查是否安装了兼容版本的Stowly"_s);
    // The tab stays current here, so the new title can only come from the button.
    ASSERT_TRUE(AccessibilityProbe::press(recheck));
    EXPECT_EQ(status->title(), u"Stowly需要更新"_s);
    EXPECT_EQ(status->systemImage(), u"arrow.down.app"_s);
}

TEST_F(SettingsViewTest, TheHomepageLinkOpensTheCompanionsPage)
{
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(u"https"_s, &recorder, "open");
    show();
    tabs()->setCurrentIndex(1);
    QAccessibleInterface* link = element(u"访问产品主页"_s);
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(AccessibilityProbe::press(link));
    // The handler applies to the whole process and would outlive the local recorder, so it is
    // removed once the press is done.
    QDesktopServices::unsetUrlHandler(u"https"_s);
    EXPECT_EQ(recorder.opened, QList<QUrl>{StowlyIntegrationContract::homepageURL});
    EXPECT_TRUE(probe().hasElement(StowlyIntegrationContract::homepageURL.toString()));
}

TEST_F(SettingsViewTest, TheStatusLineShowsOnlyWithAMessage)
{
    show();
    // Cleared explicitly, so a message left by the start of the controller cannot decide the
    // result.
    state().setStatusMessage({});
    EXPECT_TRUE(probe().names().filter(u"状态："_s).isEmpty());
    state().setStatusMessage(u"已开启登录时自动启动。"_s);
    QAccessibleInterface* line = element(u"状态：已开启登录时自动启动。"_s);
    ASSERT_NE(line, nullptr);
    // Prefix and message form a single element, so they are read out together.
    EXPECT_EQ(line->childCount(), 0);
}

TEST_F(SettingsViewTest, TheTabsAndScreenAreNamedForScreenshots)
{
    show();
    EXPECT_EQ(m_view->objectName(), u"settingsView"_s);
    ASSERT_NE(tabs(), nullptr);
    EXPECT_EQ(tabs()->count(), 2);
    // The screenshot tour finds the tabs by object name and selects them by these titles; a change
    // here has to be made there too.
    EXPECT_EQ(tabs()->tabText(0), u"通用"_s);
    EXPECT_EQ(tabs()->tabText(1), u"扩展功能"_s);
    EXPECT_GE(m_view->width(), 380);
    EXPECT_GE(m_view->height(), 520);
}

} // namespace
} // namespace quorvel

#include "SettingsViewTest.moc"
