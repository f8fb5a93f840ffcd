/*
 * Checks that the welcome view speaks the desktop's language. textsIn() sets up a language, shows
 * the view, collects its visible texts, authorises the folder and collects them again; the tests
 * then look for the expected strings in both lists. The written texts are Chinese and serve two
 * cases: a Chinese desktop and one without a translation. The English case also demands that no
 * Chinese character is left before access is given.
 */
#include "ViewTestFixture.h"

#include "platform/QuorvelTranslations.h"
#include "ui/OnboardingView.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;
using test::AccessibilityProbe;
using Language = QuorvelTranslations::Language;

// What the welcome view shows: the text of every visible label and button.
QStringList shownTexts(const QWidget& view)
{
    QStringList texts;
    for (const QLabel* label : view.findChildren<QLabel*>()) {
        // isVisibleTo() asks about visibility relative to the view, so labels hidden for the
        // current state are left out.
        if (label->isVisibleTo(&view) && !label->text().isEmpty())
            texts.append(label->text());
    }
    for (const QPushButton* button : view.findChildren<QPushButton*>()) {
        if (button->isVisibleTo(&view))
            texts.append(button->text());
    }
    // Sorted, so that the list doesn't depend on the order in which the view creates its children.
    texts.sort();
    return texts;
}

bool hasHan(const QString& text)
{
    // Matches one character of the Han script anywhere in the text. Being static, the expression
    // is built once and reused.
    static const QRegularExpression han(u"\\p{Han}"_s);
    return han.match(text).hasMatch();
}

struct ShownTexts
{
    QStringList beforeAccess;
    QStringList afterAccess;
    QStringList accessibleSteps;
};

class OnboardingLanguageTest : public test::ViewTestFixture
{
protected:
    // The view as a desktop in `language` sees it, before and after the folder is authorised.
    ShownTexts textsIn(Language language, const QStringList& stepNames)
    {
        // Made before the view and, as locals go in reverse order, destroyed after it, so the
        // language holds while the view builds its texts and when it changes them after
        // authorising.
        const QuorvelTranslations translations(language);
        OnboardingView view(controller());
        view.resize(540, 590);
        view.show();
        ShownTexts shown;
        shown.beforeAccess = shownTexts(view);
        const AccessibilityProbe probe(&view);
        for (const QString& step : stepNames) {
            // A step that isn't found is skipped, so the caller's comparison with the full list
            // fails and shows which one is absent.
            if (probe.hasElement(step))
                shown.accessibleSteps.append(step);
        }
        authorize();
        // Handles queued events first, so that the second list shows the view after access and not
        // halfway.
        QCoreApplication::processEvents();
        shown.afterAccess = shownTexts(view);
        return shown;
    }
};

const QStringList writtenSteps{u"第 1 步：选择“下载”文件夹"_s, u"第 2 步：选择运行方式"_s};

class WrittenOnboardingTest : public OnboardingLanguageTest, public ::testing::WithParamInterface<Language>
{
};

// A Chinese desktop, and one whose language has no translation, see exactly the written texts.
TEST_P(WrittenOnboardingTest, ShowsTheWrittenTexts)
{
    const ShownTexts shown = textsIn(GetParam(), writtenSteps);
    EXPECT_EQ(shown.accessibleSteps, writtenSteps);
    // Compares whole strings, so a text with one character more or less isn't accepted.
    for (const QString& written : {u"欢迎使用 Quorvel"_s, u"选择“下载”文件夹"_s, u"选择运行方式"_s, u"尚未授权"_s,
                                   u"选择文件夹…"_s, u"请先选择文件夹"_s, u"完成设置"_s, u"登录时自动启动"_s,
                                   u"立即整理已有文件"_s, u"完成设置前必须授权一个文件夹。"_s})
        EXPECT_TRUE(shown.beforeAccess.contains(written)) << written.toStdString();
    for (const QString& written : {u"已授权"_s, u"重新选择…"_s})
        EXPECT_TRUE(shown.afterAccess.contains(written)) << written.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Desktops, WrittenOnboardingTest, ::testing::Values(Language::chinese, Language::asWritten),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             // The returned word ends the test's name, as in
                             // Desktops/WrittenOnboardingTest.ShowsTheWrittenTexts/Chinese, and
                             // must therefore be unique and free of spaces.
                             return info.param == Language::chinese ? "Chinese" : "WithoutTranslation";
                         });

TEST_F(OnboardingLanguageTest, AnEnglishDesktopSeesEnglishOnly)
{
    const QStringList steps{u"Step 1: Choose your Downloads folder"_s, u"Step 2: Choose how it runs"_s};
    const ShownTexts shown = textsIn(Language::english, steps);
    EXPECT_EQ(shown.accessibleSteps, steps);
    for (const QString& english :
         {u"Welcome to Quorvel"_s, u"Choose your Downloads folder"_s, u"Choose how it runs"_s, u"Not authorised"_s,
          u"Choose folder…"_s, u"Choose a folder first"_s, u"Finish setup"_s, u"Start at login"_s,
          u"Organise existing files now"_s, u"Authorise a folder to finish setting up."_s})
        EXPECT_TRUE(shown.beforeAccess.contains(english)) << english.toStdString();
    for (const QString& english : {u"Authorised"_s, u"Choose again…"_s})
        EXPECT_TRUE(shown.afterAccess.contains(english)) << english.toStdString();
    // After authorising, the folder's name and the controller's report join the view's own texts.
    for (const QString& text : shown.beforeAccess)
        EXPECT_FALSE(hasHan(text)) << text.toStdString();
}

} // namespace
} // namespace quorvel
