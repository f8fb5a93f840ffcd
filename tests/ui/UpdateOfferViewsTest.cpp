/*
 * Checks how a found update and a failed check appear in the settings and in the panel. Each test
 * builds its own view over the fixture's second updater, feeds it an offer directly and then
 * presses the buttons as a user would. The results are read from the view, the updater, the
 * recorded pages and the stored settings.
 */
#include "ViewTestFixture.h"

#include "services/QuorvelUpdater.h"
#include "ui/MenuBarView.h"
#include "ui/SettingsView.h"

#include <QTcpServer>
#include <QTest>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;
using test::AccessibilityProbe;

// The settings' "关于" row and the panel's offer over an updater whose feed cannot be reached and
// whose download pages are recorded instead of opened.
class UpdateOfferViewsTest : public test::ViewTestFixture
{
protected:
    UpdateOfferViewsTest()
    {
        QTcpServer probe;
        // Without a port given, the system picks a free one. Closing the server again leaves an
        // address where nothing listens, so a check fails without leaving the machine.
        probe.listen(QHostAddress::LocalHost);
        QuorvelUpdaterOptions options;
        options.feedUrl = QUrl(u"http://127.0.0.1:%1/appcast.xml"_s.arg(probe.serverPort()));
        probe.close();
        // Reports success to the updater as if the page had opened. The updater is declared after
        // the list, so it is destroyed first and cannot write to a list that is gone.
        options.openDownloadPage = [this](const QUrl& page) {
            m_openedPages.append(page);
            return true;
        };
        m_feedUpdater = std::make_unique<QuorvelUpdater>(true, m_environment.settings(),
                                                         QuorvelVersionInfo{u"1.0"_s, u"10"_s}, std::move(options));
    }

    // Skips the feed altogether. Build 12 is above the installed build 10 given in the
    // constructor, so the offer is a newer version.
    void offerUpdate() { m_feedUpdater->recordAvailableUpdate({u"1.2"_s, u"12"_s, QUrl(m_page)}); }

    // Takes the view as an argument because each test here keeps its own on the stack; a missing
    // element is recorded as a failure and returned as null.
    static QAccessibleInterface* element(QWidget* view, const QString& name)
    {
        QAccessibleInterface* found = AccessibilityProbe(view).find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    const QString m_page = u"https://example.org/quorvel/1.2"_s;
    QList<QUrl> m_openedPages;
    std::unique_ptr<QuorvelUpdater> m_feedUpdater;
};

TEST_F(UpdateOfferViewsTest, theSettingsInstallAFoundUpdateAndSayWhyACheckFailed)
{
    SettingsView view(controller(), *m_feedUpdater);
    view.show();
    QAccessibleInterface* check = element(&view, u"检查更新…"_s);
    ASSERT_NE(check, nullptr);
    EXPECT_FALSE(check->state().disabled);
    EXPECT_FALSE(AccessibilityProbe(&view).names().join(u'|').contains(u"可更新"_s));

    ASSERT_TRUE(AccessibilityProbe::press(check));
    // The check must already be under way when the press returns; only its end is waited for.
    EXPECT_TRUE(m_feedUpdater->isChecking());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_feedUpdater->isChecking(); }, 20000));
    EXPECT_TRUE(AccessibilityProbe(&view).names().join(u'|').contains(u"检查更新失败：无法连接更新服务器"_s));

    // Comes after the failed check on purpose of order: the offer must appear even though the last
    // check ended in an error.
    offerUpdate();
    EXPECT_TRUE(AccessibilityProbe(&view).hasElement(u"v1.2 可更新"_s));
    QAccessibleInterface* install = element(&view, u"安装更新…"_s);
    ASSERT_NE(install, nullptr);
    EXPECT_FALSE(install->state().disabled);
    ASSERT_TRUE(AccessibilityProbe::press(install));
    EXPECT_EQ(m_openedPages, QList<QUrl>{QUrl(m_page)});
    // Opening the download page does not use up the offer; the version stays available.
    EXPECT_EQ(m_feedUpdater->availableVersion(), u"1.2"_s);
}

TEST_F(UpdateOfferViewsTest, thePanelOffersAFoundUpdateUntilItIsSkipped)
{
    MenuBarView view(controller(), 380, nullptr, m_feedUpdater.get());
    view.show();
    QWidget* row = view.findChild<QWidget*>(u"updateAvailableRow"_s);
    ASSERT_NE(row, nullptr);
    // The row exists from the start and is only hidden, so the same pointer serves for the whole
    // test.
    EXPECT_FALSE(row->isVisible());

    offerUpdate();
    EXPECT_TRUE(row->isVisible());
    EXPECT_TRUE(AccessibilityProbe(&view).hasElement(u"v1.2 可更新"_s));
    QAccessibleInterface* install = element(&view, u"安装更新…"_s);
    ASSERT_NE(install, nullptr);
    ASSERT_TRUE(AccessibilityProbe::press(install));
    EXPECT_EQ(m_openedPages, QList<QUrl>{QUrl(m_page)});
    EXPECT_TRUE(row->isVisible());

    QAccessibleInterface* skip = element(&view, u"跳过此版本"_s);
    ASSERT_NE(skip, nullptr);
    ASSERT_TRUE(AccessibilityProbe::press(skip));
    EXPECT_FALSE(row->isVisible());
    EXPECT_TRUE(m_feedUpdater->availableVersion().isEmpty());
    // Skipping must remove the stored offer as well as the one held in memory.
    EXPECT_FALSE(m_environment.settings().contains(u"Quorvel.PendingUpdate"_s));
}

} // namespace
} // namespace quorvel
