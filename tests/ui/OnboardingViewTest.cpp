/*
 * Tests the welcome view from the first look to finishing: what it shows without and with folder
 * access, where its two switches start, and what finishing hands to the controller. Most tests use
 * a view built by show() on the fixture's controller and read it through AccessibilityProbe. The
 * finishing test makes its own environment and controller for each row, since finishing changes
 * stored settings and moves files. Nothing chosen in the view may reach the controller before
 * finishing.
 */
#include "ViewTestFixture.h"

#include "ui/OnboardingView.h"
#include "ui/ThemedLabel.h"

#include <QFileInfo>
#include <QPushButton>

#include <fcntl.h>
#include <sys/stat.h>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;
using test::AccessibilityProbe;

class OnboardingViewTest : public test::ViewTestFixture
{
protected:
    // Builds a new view on each call, which the switch test uses to see the starting values again.
    // The other helpers read m_view, so this comes first.
    OnboardingView& show()
    {
        m_view = std::make_unique<OnboardingView>(controller());
        m_view->resize(540, 590);
        m_view->show();
        return *m_view;
    }

    [[nodiscard]] AccessibilityProbe probe() const { return AccessibilityProbe(m_view.get()); }
    [[nodiscard]] QAccessibleInterface* finishButton() const { return probe().find(u"完成设置"_s); }
    // Reports a missing or wrongly typed switch without stopping, because a function that returns
    // a value can't use the ASSERT macros. It may return nullptr, so callers that read the result
    // assert it themselves.
    [[nodiscard]] QAccessibleInterface* switchNamed(const QString& title) const
    {
        QAccessibleInterface* row = probe().find(title);
        EXPECT_NE(row, nullptr) << title.toStdString();
        if (row) {
            EXPECT_EQ(row->role(), QAccessible::CheckBox);
        }
        return row;
    }

    std::unique_ptr<OnboardingView> m_view;
};

TEST_F(OnboardingViewTest, WithoutAccessFinishingIsDisabledAndBothNoticesShow)
{
    show();
    const AccessibilityProbe reader = probe();
    QAccessibleInterface* finish = finishButton();
    ASSERT_NE(finish, nullptr);
    EXPECT_TRUE(finish->state().disabled);
    EXPECT_EQ(AccessibilityProbe::hint(finish), u"需要先授权下载文件夹"_s);
    EXPECT_TRUE(reader.hasElement(u"请先选择文件夹"_s));
    EXPECT_TRUE(reader.hasElement(u"完成设置前必须授权一个文件夹。"_s));
    EXPECT_TRUE(reader.hasElement(u"尚未授权"_s));

    QAccessibleInterface* choose = reader.find(u"选择下载文件夹"_s);
    ASSERT_NE(choose, nullptr);
    EXPECT_EQ(AccessibilityProbe::hint(choose), u"打开系统文件夹选择器"_s);
    EXPECT_EQ(m_view->findChild<QPushButton*>(u"onboardingFolderButton"_s)->text(), u"选择文件夹…"_s);

    for (const QString& card : {u"第 1 步：选择“下载”文件夹"_s, u"第 2 步：选择运行方式"_s}) {
        QAccessibleInterface* group = reader.find(card);
        ASSERT_NE(group, nullptr) << card.toStdString();
        EXPECT_EQ(group->role(), QAccessible::Grouping);
        EXPECT_GT(group->childCount(), 0) << "a card contains its step";
    }

    // Return finishes only when finishing is possible.
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    // Gives a finish that was wrongly started a moment to take effect; checking at once could miss
    // it.
    QTest::qWait(50);
    EXPECT_FALSE(controller().isOnboardingCompleted());
}

TEST_F(OnboardingViewTest, AfterAuthorisingTheRowShowsTheFolderAndOffersToChooseAgain)
{
    show();
    m_environment.chooser.answer = m_environment.downloads();
    ASSERT_TRUE(AccessibilityProbe::press(probe().find(u"选择下载文件夹"_s)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return state().hasFolderAccess(); }, 10000));

    const AccessibilityProbe reader = probe();
    EXPECT_TRUE(reader.hasElement(u"已授权"_s));
    EXPECT_FALSE(reader.hasElement(u"尚未授权"_s));
    EXPECT_EQ(m_view->findChild<ThemedLabel*>(u"onboardingFolderName"_s)->text(), state().folderDisplayName());
    // The text alone would also match on a hidden label, so visibility is checked separately.
    EXPECT_TRUE(m_view->findChild<ThemedLabel*>(u"onboardingFolderName"_s)->isVisible());
    QAccessibleInterface* again = reader.find(u"重新选择下载文件夹"_s);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(m_view->findChild<QPushButton*>(u"onboardingFolderButton"_s)->text(), u"重新选择…"_s);
    EXPECT_FALSE(reader.hasElement(u"请先选择文件夹"_s));
    EXPECT_FALSE(reader.hasElement(u"完成设置前必须授权一个文件夹。"_s));

    QAccessibleInterface* finish = finishButton();
    ASSERT_NE(finish, nullptr);
    EXPECT_FALSE(finish->state().disabled);
    EXPECT_EQ(AccessibilityProbe::hint(finish), u"保存选择并开始使用 Quorvel"_s);
    // Being the default button is what lets the Return key finish the setup.
    EXPECT_TRUE(m_view->findChild<QPushButton*>(u"finishButton"_s)->isDefault());
}

TEST_F(OnboardingViewTest, TheLaunchAtLoginSwitchStartsFromTheControllerEachTimeItIsShown)
{
    // Covers the change in both directions, each time with a new view. The last value is off,
    // which the hide and show part below builds on.
    for (const bool enabled : {false, true, false}) {
        SCOPED_TRACE(enabled);
        controller().setLaunchAtLogin(enabled);
        ASSERT_EQ(state().launchAtLogin(), enabled);
        show();
        QAccessibleInterface* launch = switchNamed(u"登录时自动启动"_s);
        ASSERT_NE(launch, nullptr);
        EXPECT_EQ(launch->state().checked, enabled);
        EXPECT_EQ(AccessibilityProbe::hint(launch), u"可稍后在菜单栏面板中更改"_s);
        EXPECT_EQ(m_view->launchAtLogin(), enabled);
        QAccessibleInterface* organize = switchNamed(u"立即整理已有文件"_s);
        ASSERT_NE(organize, nullptr);
        // This switch starts off whatever the other one shows.
        EXPECT_FALSE(organize->state().checked);
        EXPECT_EQ(AccessibilityProbe::hint(organize), u"关闭时不会自动整理授权前已经存在的文件"_s);
    }
    // Hidden and shown again: the controller's value replaces what was flipped meanwhile.
    ASSERT_TRUE(AccessibilityProbe::press(switchNamed(u"登录时自动启动"_s)));
    // With the controller at off, the press turns only the view's switch on. Hiding and showing
    // reads the controller again, so the switch returns to off.
    EXPECT_TRUE(m_view->launchAtLogin());
    m_view->hide();
    m_view->show();
    EXPECT_FALSE(m_view->launchAtLogin());
    EXPECT_FALSE(switchNamed(u"登录时自动启动"_s)->state().checked);
}

TEST(OnboardingFinishing, HandsBothSwitchesToTheControllerAndNothingBefore)
{
    struct Row
    {
        const char* title;
        bool flipLaunch;   // the switch starts on, as the controller has it
        bool flipOrganize; // the switch starts off
        bool expectLaunch;
        bool expectOrganize; // whether the existing file is filed
    };
    const QList<Row> rows = {
        {"defaults", false, false, true, false},
        {"launch off, organise on", true, true, false, true},
    };
    // Each row gets a new environment, so files and settings from the first can't affect the
    // second. Environment, controller and view are made in this order and go in reverse, so each
    // outlives what is built on it.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        test::ControllerTestEnvironment environment;
        environment.chooser.answer = environment.downloads();
        const QString existing = environment.tree().writeFile(u"Downloads/old-report.pdf"_s, "report");
        // Sets access and modification time to the same fixed moment, 5 January 2026 at 10:00, so
        // the file doesn't look freshly written.
        const timespec stamp{QDateTime(QDate(2026, 1, 5), QTime(10, 0)).toSecsSinceEpoch(), 0};
        const timespec times[2] = {stamp, stamp};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(existing).constData(), times, 0), 0);
        const auto controller = environment.makeController();
        // Switched on before the view is made, because the switch takes its starting value from
        // the controller. It also creates the autostart file asserted below.
        controller->setLaunchAtLogin(true);
        ASSERT_TRUE(test::runVoidTask(controller->chooseDownloadsFolder()));
        const QString autostart = environment.tree().path(u"config/autostart/com.tessmark.Quorvel.desktop"_s);
        ASSERT_TRUE(QFileInfo::exists(autostart));

        OnboardingView view(*controller);
        view.show();
        AccessibilityProbe reader(&view);
        if (row.flipLaunch) {
            ASSERT_TRUE(AccessibilityProbe::press(reader.find(u"登录时自动启动"_s)));
        }
        if (row.flipOrganize) {
            ASSERT_TRUE(AccessibilityProbe::press(reader.find(u"立即整理已有文件"_s)));
        }
        // In the second row both switches have been flipped by now, yet the controller must still
        // report launch at login as on, and the autostart file and the old report must still be in
        // place.
        QTest::qWait(50);
        EXPECT_FALSE(controller->isOnboardingCompleted());
        EXPECT_TRUE(QFileInfo::exists(autostart)) << "nothing is stored before finishing";
        EXPECT_TRUE(controller->state().launchAtLogin());
        EXPECT_TRUE(QFileInfo::exists(existing));

        // Finishes with the keyboard, through the default button.
        QTest::keyClick(&view, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller->isOnboardingCompleted(); }, 10000));
        EXPECT_EQ(controller->state().launchAtLogin(), row.expectLaunch);
        // The autostart file exists exactly when launching at login was chosen: kept in the first
        // row, removed in the second.
        EXPECT_EQ(QFileInfo::exists(autostart), row.expectLaunch);
        // Filing is waited for and ends the wait as soon as the file is gone. That nothing is
        // filed can't be waited for, so the other case allows 200 ms and then looks once.
        if (row.expectOrganize)
            EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(existing); }, 10000));
        else {
            QTest::qWait(200);
            EXPECT_TRUE(QFileInfo::exists(existing)) << "organising existing files was off";
        }
    }
}

TEST_F(OnboardingViewTest, TheStatusLineIsReadWithItsPrefix)
{
    show();
    state().setStatusMessage(u"请先选择“下载”文件夹。"_s);
    QAccessibleInterface* line = probe().find(u"状态：请先选择“下载”文件夹。"_s);
    ASSERT_NE(line, nullptr);
    // No children, so the prefix and the message are read together as one element.
    EXPECT_EQ(line->childCount(), 0);
}

} // namespace
} // namespace quorvel
