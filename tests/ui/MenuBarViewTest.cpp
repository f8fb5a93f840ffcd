/*
 * Checks the menu bar panel through what a user and a screen reader get from it: names, hints,
 * roles and actions read with AccessibilityProbe, plus widgets looked up by object name. Most
 * tests build a MenuBarView on the fixture's controller, change the shared state or press an
 * element, then read the view again. Opened folders arrive in m_openedPaths some time after the
 * press, so tests wait for them with qWaitFor. Access and today's files are set up before show()
 * where a test needs them. Tests about switching screens and quitting use a PanelView instead, and
 * two plain tests check static functions without a view.
 */
#include "ViewTestFixture.h"

#include "ui/MenuActionRow.h"
#include "ui/MenuBarView.h"
#include "ui/PanelView.h"
#include "ui/RecentActivityView.h"
#include "ui/SettingsView.h"
#include "ui/SymbolView.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"
#include "ui/TodayFileRow.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;
using test::AccessibilityProbe;

// Shared by the list, the placeholder and the section heading: all three must announce the same
// action, because each opens today's folder.
const QString openTodayHint = u"在访达中打开今天的归档文件夹"_s;

class MenuBarViewTest : public test::ViewTestFixture
{
protected:
    // Call this before part() or todayRows(), which work on m_view. The panel is built at a width
    // of 380, the same number the font test expects to find unchanged. A second call builds the
    // new view first and then destroys the old one.
    MenuBarView& show()
    {
        m_view = std::make_unique<MenuBarView>(controller(), 380);
        m_view->show();
        return *m_view;
    }

    // A new probe for each call, tied to the view of that moment. Don't keep one across show() or
    // m_view.reset(), since it is given the raw pointer.
    [[nodiscard]] AccessibilityProbe probe() const { return AccessibilityProbe(m_view.get()); }
    // Searches all descendants and matches both the object name and the type, so a renamed or
    // retyped widget gives nullptr.
    template <typename T> T* part(const QString& name) const { return m_view->findChild<T*>(name); }
    // The rows of today's list as accessibility reads them, in order.
    [[nodiscard]] QList<QAccessibleInterface*> todayRows() const
    {
        QList<QAccessibleInterface*> rows;
        // Filtering by role keeps the order of visibleElements(), which is why tests may compare
        // rows[0], rows[1] and so on with the expected order on screen.
        for (QAccessibleInterface* element : probe().visibleElements())
            if (element->role() == QAccessible::ListItem)
                rows.append(element);
        return rows;
    }

    // Members of a derived class are destroyed before those of its base, so the view goes before
    // whatever the base fixture holds as members.
    std::unique_ptr<MenuBarView> m_view;
};

// Goes from no access to access within one view. The title pointer taken at the start is read
// again at the end, so the label must be updated in place rather than replaced.
TEST_F(MenuBarViewTest, WithoutFolderAccessTheHeaderWarnsAndTheFolderCanBeAuthorised)
{
    show();
    const AccessibilityProbe reader = probe();

    auto* title = part<ThemedLabel>(u"statusTitle"_s);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), u"等待文件夹授权"_s);
    // The expected colour comes from the view's own palette, so the check holds under a light or a
    // dark desktop.
    EXPECT_EQ(title->textColor(), Theme::from(m_view->palette()).warning);
    EXPECT_EQ(part<SymbolView>(u"statusSymbol"_s)->symbol(), u"exclamationmark"_s);
    EXPECT_TRUE(reader.hasElement(u"等待文件夹授权"_s));
    EXPECT_TRUE(reader.hasElement(u"需要访问“下载”文件夹"_s));
    EXPECT_TRUE(reader.hasElement(u"未授权文件夹"_s));
    EXPECT_TRUE(reader.hasElement(u"今天还没有下载文件，打开今日文件夹"_s));
    EXPECT_FALSE(reader.hasElement(u"今日下载文件列表，打开今日文件夹"_s));
    EXPECT_TRUE(todayRows().isEmpty());
    EXPECT_TRUE(reader.hasElement(u"今日下载，共 0 个文件，打开今日文件夹"_s));

    QAccessibleInterface* authorize = reader.find(u"重新授权下载文件夹"_s);
    ASSERT_NE(authorize, nullptr);
    EXPECT_EQ(authorize->text(QAccessible::Name), u"重新授权下载文件夹"_s);
    // The answer has to be set before the press, because it stands in for the folder the user
    // would pick once the chooser is up.
    m_environment.chooser.answer = m_environment.downloads();
    ASSERT_TRUE(AccessibilityProbe::press(authorize));
    // Access is granted some time after the press, so the test waits up to ten seconds and goes on
    // as soon as the state changes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state().hasFolderAccess(); }, 10000));
    EXPECT_EQ(m_environment.chooser.shown, 1);

    EXPECT_EQ(title->text(), u"自动整理已开启"_s);
    EXPECT_FALSE(probe().hasElement(u"重新授权下载文件夹"_s)) << "the warning goes with access";
    EXPECT_TRUE(probe().hasElement(state().folderDisplayName()));
}

TEST_F(MenuBarViewTest, ADarkPaletteKeepsTheHeaderReadable)
{
    show();
    // A copy of the view's palette with only the background and text roles replaced; the other
    // roles keep the desktop's colours.
    QPalette dark = m_view->palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        dark.setColor(role, QColor(0x22, 0x22, 0x24));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, QColor(0xee, 0xee, 0xee));
    m_view->setPalette(dark);
    const Theme theme = Theme::from(dark);
    ASSERT_TRUE(theme.isDark);
    auto* title = part<ThemedLabel>(u"statusTitle"_s);
    EXPECT_EQ(title->textColor(), theme.warning);
    // Lightness runs from 0 to 1, so the warning colour has to come from the lighter half to stand
    // out on the dark window.
    EXPECT_GT(title->textColor().lightnessF(), 0.5);
    for (ThemedLabel* label : m_view->findChildren<ThemedLabel*>()) {
        SCOPED_TRACE(label->text().toStdString());
        // The window colour has a lightness of about 0.14 (35 of 255). A darker label can't be
        // 0.25 away from that, so a label passes only when its lightness is above about 0.39.
        EXPECT_GT(std::abs(label->textColor().lightnessF() - dark.color(QPalette::Window).lightnessF()), 0.25);
    }
}

TEST_F(MenuBarViewTest, ALargerDesktopFontGrowsThePanelInsteadOfClippingIt)
{
    show();
    auto* title = part<ThemedLabel>(u"statusTitle"_s);
    // Size and height are taken before the font changes; the later checks compare against these
    // and not against fixed numbers, which would depend on the desktop.
    const qreal smallSize = title->font().pointSizeF();
    const int smallHeight = m_view->sizeHint().height();
    const QFont original = QApplication::font();
    QFont larger = original;
    larger.setPointSizeF(original.pointSizeF() * 1.6);
    QApplication::setFont(larger);
    // Lets queued font and layout events reach the view; without it the size hint could still be
    // the one for the small font.
    QCoreApplication::processEvents();
    const qreal largeSize = title->font().pointSizeF();
    const int largeHeight = m_view->sizeHint().height();
    // The application font is shared by the whole process. It is put back before the checks, which
    // is why the large values were copied into locals first, and later tests start from the
    // original font.
    QApplication::setFont(original);
    // A ratio makes the check independent of the starting size: a title of 10 points must become
    // about 16. The tolerance leaves room for rounding.
    EXPECT_NEAR(largeSize / smallSize, 1.6, 0.05);
    EXPECT_GT(largeHeight, smallHeight);
    // The panel may only grow downwards.
    EXPECT_EQ(m_view->width(), 380);
}

TEST_F(MenuBarViewTest, OpeningTodaysFolderAfterThePanelIsGoneIsHarmless)
{
    authorize();
    show();
    ASSERT_TRUE(AccessibilityProbe::press(probe().find(u"今天还没有下载文件，打开今日文件夹"_s)));
    // Destroys the view straight after the press, without waiting for the path to arrive. The
    // request must not depend on the widget that started it, so exactly one path still has to come
    // in.
    m_view.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_openedPaths.size() == 1; }, 10000));
}

TEST_F(MenuBarViewTest, HeaderAndPauseButtonFollowTheOrganisationState)
{
    struct Row
    {
        bool access;
        bool paused;
        QString title;
        QString symbol;
        Theme::Tone tone;
        QString button;
        QString buttonName;
        QString buttonHint;
    };
    // The rows run in order on a single view, so each one also tests the change from the state
    // before it: access is granted first, then the pause is switched on.
    const QList<Row> rows = {
        {false, false, u"等待文件夹授权"_s, u"exclamationmark"_s, Theme::Tone::warning, u"暂停"_s, u"暂停自动整理"_s,
         u"立即停止处理新的下载文件"_s},
        {true, false, u"自动整理已开启"_s, u"checkmark"_s, Theme::Tone::running, u"暂停"_s, u"暂停自动整理"_s,
         u"立即停止处理新的下载文件"_s},
        {true, true, u"自动整理已暂停"_s, u"pause.fill"_s, Theme::Tone::secondary, u"开启"_s, u"开启自动整理"_s,
         u"恢复监控并整理新的已完成下载"_s},
    };
    show();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title.toStdString());
        // Both values are set directly on the state and the view is read at once, so it has to
        // follow the change signals without a turn of the event loop in between.
        state().setHasFolderAccess(row.access);
        state().setPaused(row.paused);
        auto* title = part<ThemedLabel>(u"statusTitle"_s);
        EXPECT_EQ(title->text(), row.title);
        // Title and symbol are checked against the same tone, so one of them can't keep the colour
        // of the previous state.
        EXPECT_EQ(title->tone(), row.tone);
        EXPECT_EQ(part<SymbolView>(u"statusSymbol"_s)->symbol(), row.symbol);
        EXPECT_EQ(part<SymbolView>(u"statusSymbol"_s)->tone(), row.tone);
        EXPECT_EQ(part<QPushButton>(u"pauseButton"_s)->text(), row.button);
        QAccessibleInterface* button = probe().find(row.buttonName);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(AccessibilityProbe::hint(button), row.buttonHint);
        EXPECT_EQ(button->role(), QAccessible::Button);
    }
}

// Follows a press from the button to the controller's state, the stored setting and back to the
// button's text.
TEST_F(MenuBarViewTest, ThePauseButtonTogglesThroughTheController)
{
    authorize();
    show();
    ASSERT_TRUE(AccessibilityProbe::press(probe().find(u"暂停自动整理"_s)));
    EXPECT_TRUE(state().isPaused());
    EXPECT_TRUE(m_environment.settings().value(u"Quorvel.IsPaused"_s).toBool());
    EXPECT_EQ(part<QPushButton>(u"pauseButton"_s)->text(), u"开启"_s);

    // The button's accessible name changes with the state, so the second press has to look it up
    // under its new name; the old one is gone once the organisation is paused.
    ASSERT_TRUE(AccessibilityProbe::press(probe().find(u"开启自动整理"_s)));
    EXPECT_FALSE(state().isPaused());
    EXPECT_EQ(part<ThemedLabel>(u"statusTitle"_s)->text(), u"自动整理已开启"_s);
}

TEST_F(MenuBarViewTest, TheStatusMessageIsOneElementUntilItIsCleared)
{
    authorize();
    show();
    // Clears whatever message authorising may have left, so that the next check starts from none.
    state().setStatusMessage({});
    // Filters by the spoken prefix instead of a full name, so a leftover message fails here
    // whatever its text is.
    EXPECT_TRUE(probe().names().filter(u"状态："_s).isEmpty());

    state().setStatusMessage(u"已开启整理完成通知。"_s);
    QAccessibleInterface* message = probe().find(u"状态：已开启整理完成通知。"_s);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->childCount(), 0) << "the symbol and the text are not read separately";
    // The bare text must not appear beside the prefixed element, or a screen reader would say the
    // message twice.
    EXPECT_FALSE(probe().hasElement(u"已开启整理完成通知。"_s));

    state().setStatusMessage({});
    EXPECT_FALSE(probe().hasElement(u"状态：已开启整理完成通知。"_s));
}

TEST_F(MenuBarViewTest, TheActivityRowShowsABadgeOnlyForIndexedFiles)
{
    show();
    QAccessibleInterface* row = probe().find(u"文件查询"_s);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(AccessibilityProbe::hint(row), u"搜索下载目录中的当前文件或查看完整整理记录"_s);
    EXPECT_EQ(row->role(), QAccessible::Button);
    EXPECT_FALSE(row->state().disabled);

    auto* activity = m_view->findChild<MenuActionRow*>(u"activityRow"_s);
    ASSERT_NE(activity, nullptr);
    // Zero files means no badge at all, not a badge reading 0. The count goes from none to 1234
    // and back to 0, to show that the badge is also taken away again. It carries no thousands
    // separator.
    EXPECT_EQ(activity->badge(), std::nullopt);
    state().setIndexedFileCount(1234);
    EXPECT_EQ(activity->badge(), std::optional(u"1234"_s));
    state().setIndexedFileCount(0);
    EXPECT_EQ(activity->badge(), std::nullopt);
    EXPECT_FALSE(state().isShowingRecentActivity());
    // The press only has to set the flag on the state; replacing the screen is PanelView's part,
    // tested next.
    ASSERT_TRUE(AccessibilityProbe::press(probe().find(u"文件查询"_s)));
    EXPECT_TRUE(state().isShowingRecentActivity());
}

// The flags on the state decide which screen PanelView shows. The test sets the activity flag
// itself, then lets presses on the gear and the back button change the settings flag.
TEST_F(MenuBarViewTest, TheGearOpensTheSettingsAndThePanelSwitchesScreens)
{
    PanelView panel(controller(), m_updater);
    panel.show();
    state().setShowingRecentActivity(true);
    // The activity view exists only while its flag is set, so a pointer to it must not be kept
    // after the flag is cleared.
    ASSERT_NE(panel.recentActivityView(), nullptr);
    EXPECT_EQ(panel.currentScreen(), static_cast<QWidget*>(panel.recentActivityView()));
    state().setShowingRecentActivity(false);
    EXPECT_EQ(panel.recentActivityView(), nullptr) << "the browser is dropped when it closes";
    EXPECT_EQ(panel.currentScreen(), static_cast<QWidget*>(panel.menuBarView()));

    AccessibilityProbe reader(&panel);
    QAccessibleInterface* gear = reader.find(u"设置"_s);
    ASSERT_NE(gear, nullptr);
    EXPECT_EQ(AccessibilityProbe::hint(gear), u"打开整理、文件夹、自动化与更新设置"_s);
    ASSERT_TRUE(AccessibilityProbe::press(gear));
    EXPECT_TRUE(state().isShowingSettings());
    EXPECT_FALSE(state().isShowingRecentActivity());
    EXPECT_EQ(panel.currentScreen(), static_cast<QWidget*>(panel.settingsView()));
    EXPECT_TRUE(panel.settingsView()->isVisible());
    EXPECT_FALSE(panel.menuBarView()->isVisible());

    // Takes a new probe, because the settings screen has replaced the one the gear was found on.
    QAccessibleInterface* back = AccessibilityProbe(&panel).find(u"返回主面板"_s);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(AccessibilityProbe::hint(back), u"关闭设置"_s);
    ASSERT_TRUE(AccessibilityProbe::press(back));
    EXPECT_FALSE(state().isShowingSettings());
    EXPECT_TRUE(panel.menuBarView()->isVisible());
}

TEST_F(MenuBarViewTest, QuittingStopsTheControllerFirst)
{
    ASSERT_TRUE(test::runVoidTask(controller().start()));
    ASSERT_TRUE(controller().hasStarted());
    PanelView panel(controller(), m_updater);
    panel.show();
    bool stoppedBeforeSignal = false;
    // Records whether the controller has stopped while the signal is being sent. Reading
    // hasStarted() after the press couldn't tell stopping before the signal from stopping after
    // it.
    QObject::connect(&panel, &PanelView::quitRequested, &panel,
                     [&] { stoppedBeforeSignal = !controller().hasStarted(); });
    QSignalSpy quit(&panel, &PanelView::quitRequested);

    QAccessibleInterface* button = AccessibilityProbe(&panel).find(u"退出 Quorvel"_s);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(AccessibilityProbe::hint(button), u"停止监控并退出应用"_s);
    ASSERT_TRUE(AccessibilityProbe::press(button));
    // Exactly one request, read straight after the press without waiting.
    EXPECT_EQ(quit.count(), 1);
    EXPECT_TRUE(stoppedBeforeSignal);
}

TEST_F(MenuBarViewTest, TodaysRowsAreNewestFirstWithTheirNamesAndActions)
{
    authorize();
    // The times are added out of order (09:05, 14:30, 11:45), so neither the order of adding nor
    // its reverse gives the expected 14:30, 11:45, 09:05.
    addTodayItem(u"morning.pdf"_s, QTime(9, 5));
    addTodayItem(u"afternoon.zip"_s, QTime(14, 30));
    addTodayItem(u"extracted"_s, QTime(11, 45), /*isDirectory=*/true);
    show(); // appearing lists today's folder anew

    const AccessibilityProbe reader = probe();
    EXPECT_TRUE(reader.hasElement(u"今日下载，共 3 个文件，打开今日文件夹"_s));
    QAccessibleInterface* list = reader.find(u"今日下载文件列表，打开今日文件夹"_s);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(AccessibilityProbe::hint(list), openTodayHint);
    EXPECT_FALSE(reader.hasElement(u"今天还没有下载文件，打开今日文件夹"_s));

    const QList<QAccessibleInterface*> rows = todayRows();
    QStringList names;
    for (QAccessibleInterface* row : rows)
        names.append(AccessibilityProbe::name(row));
    // The name joins the file name with its time, and hours are padded: 9:05 is read as 09:05.
    EXPECT_EQ(names, (QStringList{u"afternoon.zip，完成于 14:30"_s, u"extracted，完成于 11:45"_s,
                                  u"morning.pdf，完成于 09:05"_s}));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(AccessibilityProbe::actions(rows[0]), QStringList{u"在访达中显示"_s})
        << "no companion entry unless the companion is ready";
    // A row is read as one element, not as a separate icon, name and time.
    EXPECT_EQ(rows[0]->childCount(), 0);
    auto* scroll = m_view->findChild<QWidget*>(u"todayList"_s)->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // The list gets its final height only when the layout has settled, so the comparison with the
    // content's size hint is repeated for up to two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return scroll->height() >= scroll->widget()->sizeHint().height(); }, 2000))
        << "a short list shows every row without scrolling";

    // rows[2] is the oldest file, morning.pdf. Its action asks for the file to be revealed, yet
    // the path that arrives is that of the folder.
    ASSERT_TRUE(AccessibilityProbe::perform(rows[2], u"在访达中显示"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_openedPaths.isEmpty(); }, 10000));
    EXPECT_EQ(m_openedPaths, QStringList{todayFolder()}) << "without a file manager the holding folder opens";
}

TEST_F(MenuBarViewTest, TappingTheTodaySectionOpensTodaysFolder)
{
    authorize();
    show();
    QAccessibleInterface* placeholder = probe().find(u"今天还没有下载文件，打开今日文件夹"_s);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(AccessibilityProbe::hint(placeholder), openTodayHint);
    EXPECT_EQ(placeholder->role(), QAccessible::Button);
    ASSERT_TRUE(AccessibilityProbe::press(placeholder));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_openedPaths.size() == 1; }, 10000));
    EXPECT_EQ(m_openedPaths.first(), todayFolder());

    QAccessibleInterface* heading = probe().find(u"今日下载，共 0 个文件，打开今日文件夹"_s);
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(AccessibilityProbe::hint(heading), openTodayHint);
    ASSERT_TRUE(AccessibilityProbe::press(heading));
    // m_openedPaths keeps collecting, so the second press is recognised by a count of two and not
    // by a new first entry.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_openedPaths.size() == 2; }, 10000));
    EXPECT_EQ(m_view->findChild<QWidget*>(u"todaySection"_s)->toolTip(), u"打开今日文件夹"_s);
}

TEST_F(MenuBarViewTest, CompanionEntriesAppearWhenReadyAndAreDisabledForAFileThatIsGone)
{
    authorize();
    // The returned string is used both as the path to delete and as the id to compare with
    // file().id, so the two have to stay the same.
    const QString kept = addTodayItem(u"kept.txt"_s, QTime(10, 0));
    const QString gone = addTodayItem(u"gone.txt"_s, QTime(9, 0));
    installCompanion();
    // The availability is refreshed explicitly after installing and asserted before show();
    // otherwise a failed setup would look like a missing entry in the rows.
    today().refreshStowlyIntegrationStatus();
    ASSERT_TRUE(today().stowlyIntegrationAvailability().isReady());
    show();

    const QList<QAccessibleInterface*> rows = todayRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(AccessibilityProbe::actions(rows[0]), (QStringList{u"在访达中显示"_s, u"添加到Stowly"_s}));

    // Deleted after the rows were listed, so its row is still there: two widgets remain, and the
    // menu has to find out by itself that the file has gone.
    ASSERT_TRUE(QFile::remove(gone));
    const QList<TodayFileRow*> widgets = m_view->findChildren<TodayFileRow*>();
    ASSERT_EQ(widgets.size(), 2);
    for (TodayFileRow* row : widgets) {
        SCOPED_TRACE(row->file().name.toStdString());
        // The menu owns its actions, so the pointers in the list are good only until the end of
        // this turn. It is built here, after the deletion, to reflect the current files.
        const std::unique_ptr<QMenu> menu = row->makeContextMenu();
        const QList<QAction*> actions = menu->actions();
        ASSERT_EQ(actions.size(), 3);
        EXPECT_EQ(actions[0]->text(), u"添加到Stowly"_s);
        // True for kept.txt and false for gone.txt. The entry stays in the menu but is disabled,
        // while revealing remains possible for both.
        EXPECT_EQ(actions[0]->isEnabled(), row->file().id == kept);
        EXPECT_TRUE(actions[1]->isSeparator());
        EXPECT_EQ(actions[2]->text(), u"在访达中显示"_s);
        EXPECT_TRUE(actions[2]->isEnabled());
        EXPECT_EQ(row->toolTip(), row->file().name);
    }

    // Without the companion the menu only reveals.
    m_environment.tree().writeFile(u"data/applications/com.stowly.app.desktop"_s,
                                   "[Desktop Entry]\nType=Application\nHidden=true\n");
    // A desktop entry with Hidden=true counts as deleted, so after this refresh the companion is
    // no longer ready. Its entry and the separator both go, which takes the menu from three
    // actions to one.
    today().refreshStowlyIntegrationStatus();
    for (TodayFileRow* row : m_view->findChildren<TodayFileRow*>()) {
        const std::unique_ptr<QMenu> menu = row->makeContextMenu();
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions()[0]->text(), u"在访达中显示"_s);
    }
    for (QAccessibleInterface* row : todayRows())
        EXPECT_EQ(AccessibilityProbe::actions(row), QStringList{u"在访达中显示"_s});
}

TEST_F(MenuBarViewTest, ALongListScrollsWithinItsLimit)
{
    authorize();
    // Thirty files from 08:00 to 08:29, named file-00.bin to file-29.bin; the number is padded to
    // two digits.
    for (int minute = 0; minute < 30; ++minute)
        addTodayItem(u"file-%1.bin"_s.arg(minute, 2, 10, QLatin1Char('0')), QTime(8, minute));
    show();
    auto* scroll = m_view->findChild<QWidget*>(u"todayList"_s)->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_LE(scroll->height(), MenuBarView::todayListMaximumHeight);
    // A maximum above zero means that the content is taller than the visible part.
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the rows beyond the limit are reached by scrolling";
    // Rows scrolled out of sight still have to be offered to a screen reader.
    EXPECT_EQ(todayRows().size(), 30);
}

// The order has to be stable: sorting by time alone may not swap files with equal times.
TEST(MenuBarViewOrder, NewestFirstKeepsTheControllersOrderForTies)
{
    const QDateTime noon(QDate(2026, 12, 17), QTime(12, 0));
    // Uses the name as the id as well, so an item in the table needs only a name and a time.
    const auto item = [](const QString& name, const QDateTime& at) { return TodayFileItem{name, name, at, {}, false}; };
    struct Row
    {
        const char* title;
        QList<TodayFileItem> given;
        QStringList expected;
    };
    // In the row with ties, z, y and x share 12:00:00 and new is one second later, so new moves to
    // the front and the others follow as given: new, z, y, x.
    const QList<Row> rows = {
        {"already ordered", {item(u"b"_s, noon.addSecs(60)), item(u"a"_s, noon)}, {u"b"_s, u"a"_s}},
        {"oldest first", {item(u"a"_s, noon), item(u"b"_s, noon.addSecs(60))}, {u"b"_s, u"a"_s}},
        {"ties keep their order",
         {item(u"z"_s, noon), item(u"y"_s, noon), item(u"new"_s, noon.addSecs(1)), item(u"x"_s, noon)},
         {u"new"_s, u"z"_s, u"y"_s, u"x"_s}},
        {"empty", {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        QStringList names;
        for (const TodayFileItem& file : MenuBarView::displayOrder(row.given))
            names.append(file.name);
        EXPECT_EQ(names, row.expected);
    }
}

TEST(MenuBarStatusItem, AnAvailableUpdateNamesTheIconBeforeThePause)
{
    struct Row
    {
        QString version;
        bool paused;
        QString expected;
    };
    // Without a version the pause decides the label. With 1.4.2 both pause values give the same
    // label, so an update hides the pause.
    const QList<Row> rows = {
        {{}, false, u"Quorvel"_s},
        {{}, true, u"Quorvel，已暂停"_s},
        {u"1.4.2"_s, true, u"Quorvel，版本 1.4.2 可更新"_s},
        {u"1.4.2"_s, false, u"Quorvel，版本 1.4.2 可更新"_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected.toStdString());
        EXPECT_EQ(MenuBarView::statusItemAccessibilityLabel(row.version, row.paused), row.expected);
    }
}

TEST_F(MenuBarViewTest, TheFooterReadsTheFolderAndTheVersion)
{
    authorize();
    show();
    auto* version = part<QWidget>(u"versionLabel"_s);
    ASSERT_NE(version, nullptr);
    // The version and build numbers change from build to build, so only the fixed pieces around
    // them are checked. The whole name is then used to find the element as a screen reader would.
    const QString name = version->accessibleName();
    EXPECT_TRUE(name.startsWith(u"版本 "_s));
    EXPECT_TRUE(name.contains(u"（构建 "_s));
    EXPECT_TRUE(name.endsWith(u"）"_s));
    EXPECT_TRUE(probe().hasElement(name));
    EXPECT_TRUE(probe().hasElement(state().folderDisplayName()));
    EXPECT_FALSE(probe().hasElement(u"未授权文件夹"_s));
}

} // namespace
} // namespace quorvel
