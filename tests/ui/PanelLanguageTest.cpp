/*
 * Checks the panel's status, pause button and count of today's downloads in three language
 * settings, with one test run per entry of the table. A single view goes through waiting, running
 * and paused, then gets one file and a second one, to reach the singular and the plural text.
 */
#include "ViewTestFixture.h"

#include "platform/QuorvelTranslations.h"
#include "ui/MenuBarView.h"
#include "ui/ThemedLabel.h"

#include <QPushButton>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;
using test::AccessibilityProbe;
using Language = QuorvelTranslations::Language;

// What the panel says in one language: the header's status and button in each state, and the
// count of today's downloads (singular and plural).
struct PanelTexts
{
    const char* name;
    Language language;
    QString awaitingAccess;
    QString running;
    QString paused;
    QString pauseButton;
    QString resumeButton;
    QString oneToday;
    QString twoToday;
};

class PanelLanguageTest : public test::ViewTestFixture, public ::testing::WithParamInterface<PanelTexts>
{
};

TEST_P(PanelLanguageTest, StatusAndCountsSpeakTheDesktopsLanguage)
{
    const PanelTexts& expected = GetParam();
    // Has to exist before the view and outlive it, because the title and the button are translated
    // again at each change of state.
    const QuorvelTranslations translations(expected.language);
    MenuBarView view(controller(), 380);
    view.show();
    auto* title = view.findChild<ThemedLabel*>(u"statusTitle"_s);
    auto* button = view.findChild<QPushButton*>(u"pauseButton"_s);
    ASSERT_TRUE(title && button);
    EXPECT_EQ(title->text(), expected.awaitingAccess);

    authorize();
    EXPECT_EQ(title->text(), expected.running);
    EXPECT_EQ(button->text(), expected.pauseButton);
    state().setPaused(true);
    EXPECT_EQ(title->text(), expected.paused);
    EXPECT_EQ(button->text(), expected.resumeButton);
    state().setPaused(false);

    addTodayItem(u"first.pdf"_s, QTime(9, 0));
    // Hiding and showing is what makes the open view notice the file just added.
    view.hide();
    view.show(); // appearing lists today's folder anew
    // The count may arrive after show() returns, so each try uses a new probe until the text
    // appears. English needs two forms here, "1 file" and "2 files".
    EXPECT_TRUE(QTest::qWaitFor([&] { return AccessibilityProbe(&view).hasElement(expected.oneToday); }, 10000))
        << expected.oneToday.toStdString();
    addTodayItem(u"second.zip"_s, QTime(10, 0));
    view.hide();
    view.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return AccessibilityProbe(&view).hasElement(expected.twoToday); }, 10000))
        << expected.twoToday.toStdString();
}

// The entry without a translation repeats the Chinese strings, since these are the texts as
// written in the code.
INSTANTIATE_TEST_SUITE_P(
    Languages, PanelLanguageTest,
    ::testing::Values(PanelTexts{"Chinese", Language::chinese, u"等待文件夹授权"_s, u"自动整理已开启"_s,
                                 u"自动整理已暂停"_s, u"暂停"_s, u"开启"_s, u"今日下载，共 1 个文件，打开今日文件夹"_s,
                                 u"今日下载，共 2 个文件，打开今日文件夹"_s},
                      PanelTexts{"WithoutTranslation", Language::asWritten, u"等待文件夹授权"_s, u"自动整理已开启"_s,
                                 u"自动整理已暂停"_s, u"暂停"_s, u"开启"_s, u"今日下载，共 1 个文件，打开今日文件夹"_s,
                                 u"今日下载，共 2 个文件，打开今日文件夹"_s},
                      PanelTexts{"English", Language::english, u"Waiting for folder access"_s, u"Automatic filing on"_s,
                                 u"Automatic filing paused"_s, u"Pause"_s, u"Resume"_s,
                                 u"Today’s downloads, 1 file, open today’s folder"_s,
                                 u"Today’s downloads, 2 files, open today’s folder"_s}),
    [](const ::testing::TestParamInfo<PanelTexts>& info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvel
