/*
 * Walks a running application through its screens and saves each as a light and a dark PNG. The
 * order is fixed, because the screens without folder access must be drawn before access is
 * granted, and the file lists need the sample files written after that. Each step puts the
 * controller or updater into the state to show, captures it and sets the state back for the next.
 * Problems are logged to standard output; a missing picture makes the result false but lets the
 * tour go on, while a failed setup step ends the part that depends on it.
 */
#include "ScreenshotTour.h"

#include "app/DeepOrganizationAlert.h"
#include "app/OnboardingWindow.h"
#include "app/PanelWindow.h"
#include "app/QuorvelApp.h"
#include "controller/ControllerContext.h"
#include "controller/ControllerState.h"
#include "controller/HistoryQuery.h"
#include "controller/IndexedFileQuery.h"
#include "controller/LibraryQueries.h"
#include "controller/QuorvelController.h"
#include "controller/TodayDownloads.h"
#include "services/QuorvelUpdater.h"
#include "ui/LibraryCardList.h"
#include "ui/OperationRecordListModel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCoroTask>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextStream>

namespace quorvel {

namespace {

// Milliseconds: the limit for each single wait, not for the whole tour.
constexpr int patience = 30000;
constexpr int placeholderHeight = 120;

// One buffered stream shared by all functions here; text may stay in the buffer until flush(),
// which is why most messages are followed by one.
QTextStream& log()
{
    static QTextStream out(stdout);
    return out;
}

// Runs the event loop until the task ends or patience runs out. The result tells only that the
// task finished, not what it returned, so callers check success in the controller's state. The
// callback accepts any arguments and so fits tasks with and without a value.
template <typename T> bool await(QCoro::Task<T> task)
{
    bool done = false;
    QCoro::connect(std::move(task), qApp, [&done](auto&&...) { done = true; });
    return QTest::qWaitFor([&] { return done; }, patience);
}

} // namespace

// The language only becomes part of the file names; it does not switch the application's
// translation.
ScreenshotTour::ScreenshotTour(QuorvelApp& app, QDir output, QString language)
    : m_app(app), m_output(std::move(output)), m_language(std::move(language))
{
}

// Asks the style, not QApplication::palette(), because the latter is whatever the previous capture
// has set.
QPalette ScreenshotTour::lightPalette()
{
    return QApplication::style()->standardPalette();
}

QPalette ScreenshotTour::darkPalette()
{
    QPalette palette;
    const QColor window(45, 45, 48);
    const QColor base(30, 30, 32);
    const QColor text(232, 232, 232);
    const QColor disabledText(128, 128, 128);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, disabledText);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::red);
    palette.setColor(QPalette::Link, QColor(90, 160, 255));
    palette.setColor(QPalette::Highlight, QColor(47, 125, 225));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    // The bevel shades keep their usual order around the window's 45: Light 70, Midlight 60, Mid
    // 40, Dark 20.
    palette.setColor(QPalette::Light, QColor(70, 70, 74));
    palette.setColor(QPalette::Midlight, QColor(60, 60, 64));
    palette.setColor(QPalette::Mid, QColor(40, 40, 42));
    palette.setColor(QPalette::Dark, QColor(20, 20, 22));
    palette.setColor(QPalette::Shadow, Qt::black);
    // Must come last: setColor() without a group writes all groups, so a later call for these
    // roles would wipe out the disabled grey.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    return palette;
}

// Returns true only if every picture was written. Start-up, authorisation and the sample downloads
// are preconditions, and a failure there returns at once.
bool ScreenshotTour::run()
{
    if (!waitFor([this] { return m_app.hasCompletedStartup(); }, QStringLiteral("the start")))
        return false;
    bool complete = capture(QStringLiteral("onboarding"), [this]() -> QWidget* { return m_app.onboardingWindow(); });
    // With &= the right-hand side runs even when complete is already false, so one missing picture
    // does not suppress the others.
    complete &= capture(QStringLiteral("panel-no-access"), [this] { return panel(); });
    if (!authorize() || !fileTodaysDownloads())
        return false;
    complete &= capture(QStringLiteral("panel-today"), [this] { return panel(); });

    // Pausing reports itself on the status line.
    m_app.controller().setPaused(true);
    complete &= capture(QStringLiteral("panel-paused"), [this] { return panel(); });
    // Undone before the next screen, or every later picture would show the paused state.
    m_app.controller().setPaused(false);

    m_app.controller().context().state.setShowingSettings(true);
    // Inside the expression && does stop early: when the tab cannot be selected, no picture is
    // saved under its name.
    complete &= showSettingsTab(QCoreApplication::translate("quorvel::SettingsView", "通用")) &&
                capture(QStringLiteral("settings-general"), [this] { return panel(); });
    complete &= showSettingsTab(QCoreApplication::translate("quorvel::SettingsView", "扩展功能")) &&
                capture(QStringLiteral("settings-extensions"), [this] { return panel(); });
    m_app.controller().context().state.setShowingSettings(false);
    complete &= captureRecentActivity();

    complete &= captureUpdateOffer();

    m_app.presentDeepOrganizationConfirmation();
    // The application hands out no pointer to the dialog here, so it is searched for among the
    // top-level windows; a hidden one does not count.
    complete &= capture(QStringLiteral("deep-organization"), []() -> QWidget* {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* alert = qobject_cast<DeepOrganizationAlert*>(widget); alert && alert->isVisible())
                return alert;
        }
        return nullptr;
    });
    return complete;
}

// A found update as the feed would report it: the panel's offer and the settings' "关于" row.
bool ScreenshotTour::captureUpdateOffer()
{
    QuorvelUpdater& updater = m_app.updater();
    // Recorded directly, so the offer appears without any network access.
    updater.recordAvailableUpdate(
        {QStringLiteral("0.2.0"), QStringLiteral("2"), QUrl(QStringLiteral("https://example.org/quorvel/0.2.0"))});
    bool complete = capture(QStringLiteral("panel-update-available"), [this] { return panel(); });

    m_app.controller().context().state.setShowingSettings(true);
    complete &= showSettingsTab(QCoreApplication::translate("quorvel::SettingsView", "通用"));
    QWidget* window = panel();
    auto* button = window ? window->findChild<QWidget*>(QStringLiteral("updateButton")) : nullptr;
    // "关于" is the last section: show the bottom of its page.
    QTest::qWait(100);
    // Climbs from the button to the nearest scroll area around it. If the button was not found the
    // loop does not run, and the page is drawn from its current position.
    for (QWidget* parent = button; parent; parent = parent->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(parent)) {
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            break;
        }
    }
    complete &= capture(QStringLiteral("settings-update"), [this] { return panel(); });
    m_app.controller().context().state.setShowingSettings(false);
    // Withdraws the offer so that it does not appear in pictures taken afterwards.
    updater.userMadeChoice(UpdateChoice::skip);
    return complete;
}

// Every call fits the window to its current content and raises it, so it is called anew for each
// picture. Returns null when there is no panel window.
QWidget* ScreenshotTour::panel() const
{
    PanelWindow* window = m_app.panelWindow();
    if (!window)
        return nullptr;
    window->adjustSize();
    if (window->height() < 1) {
        // Content without a height of its own would draw nothing at all; the window still shows.
        log() << "screenshots: the panel's content has no height; drawn " << placeholderHeight << " high\n";
        log().flush();
        window->resize(window->width(), placeholderHeight);
    }
    window->bringToFront();
    return window;
}

// Takes a function instead of a widget so that the window is looked up, and the panel resized,
// after the caller has set the state. The light picture comes first; if it fails, the dark one is
// not tried.
bool ScreenshotTour::capture(const QString& name, const std::function<QWidget*()>& window)
{
    QWidget* shown = window();
    if (!shown) {
        log() << "screenshots: " << name << ": the window is not there\n";
        log().flush();
        return false;
    }
    return captureInPalette(name, shown, lightPalette(), QStringLiteral("light")) &&
           captureInPalette(name, shown, darkPalette(), QStringLiteral("dark"));
}

// Sets the palette for the whole application and leaves it set; the next capture replaces it, so
// no caller may rely on the palette in between.
bool ScreenshotTour::captureInPalette(const QString& name, QWidget* window, const QPalette& palette,
                                      const QString& variant)
{
    QApplication::setPalette(palette);
    // Let the palette change and any layout it causes settle before the window is drawn.
    QTest::qWait(200);
    // For the name panel-today and a language given as xx, the light file is
    // panel-today-xx-light.png.
    const QString file = m_output.filePath(name + u'-' + m_language + u'-' + variant + QStringLiteral(".png"));
    const QPixmap image = window->grab();
    // save() takes the format from the .png suffix, and an empty grab is caught before anything is
    // written.
    if (image.isNull() || !image.save(file)) {
        log() << "screenshots: " << file << ": could not be written\n";
        log().flush();
        return false;
    }
    log() << file << ' ' << image.width() << 'x' << image.height() << '\n';
    log().flush();
    return true;
}

// Logs what was being waited for, so a time-out can be told apart from a picture that could not be
// saved.
bool ScreenshotTour::waitFor(const std::function<bool()>& condition, const QString& what)
{
    if (QTest::qWaitFor(condition, patience))
        return true;
    log() << "screenshots: gave up waiting for " << what << '\n';
    log().flush();
    return false;
}

bool ScreenshotTour::authorize()
{
    QuorvelController& controller = m_app.controller();
    const std::optional<QString> downloads = QStringLiteral("%1/Downloads").arg(QDir::homePath());
    // Both checks are needed: the first says that the task ended in time, the second that it
    // actually gave access.
    if (!await(controller.authorizeDownloadsFolder(*downloads)) || !controller.state().hasFolderAccess()) {
        log() << "screenshots: the Downloads folder was not authorised: " << controller.state().statusMessage() << '\n';
        return false;
    }
    return await(controller.completeOnboarding(false, false));
}

// Only writes the files; nothing here asks for filing, so the running controller has to notice
// them and file them itself.
bool ScreenshotTour::fileTodaysDownloads()
{
    const QDir downloads(QDir::homePath() + QStringLiteral("/Downloads"));
    for (const QString& name : {QStringLiteral("季度报告.pdf"), QStringLiteral("holiday-photos.zip"),
                                QStringLiteral("setup-2.4.1.AppImage")}) {
        QFile file(downloads.filePath(name));
        // WriteOnly truncates, so files of these names already in the home folder's Downloads are
        // replaced. The folder must exist, since open() does not create it.
        if (!file.open(QIODevice::WriteOnly) || file.write("screenshot sample\n") < 0)
            return false;
    }
    TodayDownloads& today = m_app.controller().today();
    // At least three, not exactly three, so files already filed today do not make the wait fail.
    return waitFor([&today] { return today.todayFiles().size() >= 3; }, QStringLiteral("today's downloads"));
}

// The browser is ready when neither list is loading and no search is pending. Drawing earlier
// could catch a list that is still being filled.
bool ScreenshotTour::waitForLibraryQueries()
{
    LibraryQueries& library = m_app.controller().library();
    const ControllerState& state = m_app.controller().state();
    return waitFor(
        [&] {
            // Fetched on every poll because it can be null; without a history query there is no
            // history search to wait for.
            HistoryQuery* history = library.historyQuery();
            return !state.isLoadingIndexedFiles() && !state.isLoadingHistory() &&
                   !library.indexedFileQuery().isSearchPending() && (!history || !history->isSearchPending());
        },
        QStringLiteral("the browser's queries"));
}

bool ScreenshotTour::captureRecentActivity()
{
    QuorvelController& controller = m_app.controller();
    LibraryQueries& library = controller.library();
    ControllerState& state = controller.context().state;
    const QDir downloads(QDir::homePath() + QStringLiteral("/Downloads"));
    // Creates both folder levels in one call; the files below are written into each of them.
    downloads.mkpath(QStringLiteral("项目资料/2026"));
    for (const QString& name : {QStringLiteral("项目资料/2026/年度预算-终版-修订稿-财务部提交.xlsx"),
                                QStringLiteral("项目资料/会议纪要.docx"), QStringLiteral("font-pack.ttf"),
                                QStringLiteral("ubuntu-24.04-desktop-amd64.iso")}) {
        QFile file(downloads.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(4096, 'x')) < 0)
            return false;
    }
    // A refused filing, so a failure's reason shows on its card.
    const OperationRecord refused(QUuid::createUuid(), QStringLiteral("设计稿-最终版.sketch"),
                                  downloads.filePath(QStringLiteral("设计稿-最终版.sketch")),
                                  downloads.filePath(QStringLiteral("2026/12/18/设计稿-最终版.sketch")),
                                  QDateTime::currentDateTime(), false,
                                  tr("目标文件夹中已有同名文件，且无法确认两者相同，已保留原文件。"), std::nullopt,
                                  HistoryOperationTrigger::automaticDownload, HistoryOperationKind::fileMove);
    // Without a history store the refused record is simply left out. result() waits for the write,
    // so the record is stored before the browser is opened.
    if (controller.context().historyStore)
        static_cast<void>(controller.context()
                              .historyStore->write([refused](HistoryStore& store) { return store.append({refused}); })
                              .result());
    // Brings the new files into the index first, because the browser lists what the index holds.
    if (!await(library.reconcileDownloadsIndex()))
        return false;

    library.showRecentActivity();
    bool complete = waitForLibraryQueries() && capture(QStringLiteral("browser-files"), [this] { return panel(); });
    // The filter asks for files that are gone, which is how the empty list is reached without
    // deleting the samples.
    library.indexedFileQuery().setPresence(DownloadFilePresenceFilter::unavailable);
    complete &= waitForLibraryQueries() && capture(QStringLiteral("browser-files-empty"), [this] { return panel(); });
    library.indexedFileQuery().clearFilters();
    complete &= waitForLibraryQueries();
    // The error is only a message placed in the state; the database itself is untouched, and the
    // message is cleared after the picture.
    state.setDownloadsIndexErrorMessage(tr("无法打开下载文件索引数据库：磁盘 I/O 错误。"));
    complete &= capture(QStringLiteral("browser-files-error"), [this] { return panel(); });
    state.setDownloadsIndexErrorMessage({});

    library.setLibraryQueryScope(LibraryQueryScope::operations);
    complete &= waitForLibraryQueries() && capture(QStringLiteral("browser-records"), [this] { return panel(); });
    // Needs the card of a filed document, so it comes before the search below filters the records.
    complete &= captureRecordMenu(QStringLiteral("季度报告.pdf"));
    if (HistoryQuery* history = library.historyQuery())
        history->updateSearchText(tr("不存在的文件"));
    // Gives the new search text time to take effect; otherwise the wait below could succeed on the
    // state from before the search.
    QTest::qWait(300);
    complete &= waitForLibraryQueries() && capture(QStringLiteral("browser-records-empty"), [this] { return panel(); });
    state.setHistoryErrorMessage(tr("无法读取整理记录数据库：文件已损坏。"));
    complete &= capture(QStringLiteral("browser-records-error"), [this] { return panel(); });
    state.setHistoryErrorMessage({});
    if (HistoryQuery* history = library.historyQuery())
        history->clearFilters();
    // Leaves the browser so that later pictures show the ordinary panel; the search was cleared
    // just before.
    library.hideRecentActivity();
    return complete;
}

// Finds the card of a successful filing of the given file and draws its context menu over the
// panel in both palettes. Returns false if there is no such card or a picture cannot be saved.
bool ScreenshotTour::captureRecordMenu(const QString& fileName)
{
    QWidget* window = panel();
    auto* list = window ? window->findChild<LibraryCardList*>(QStringLiteral("recordList")) : nullptr;
    auto* records = list ? qobject_cast<OperationRecordListModel*>(list->cards()) : nullptr;
    // Stays -1 when the panel, the list or the model is missing too, so one message covers all
    // these cases. The loop runs to the end, so the last match is used.
    int row = -1;
    for (int index = 0; records && index < records->rowCount(); ++index) {
        if (records->record(index).fileName == fileName && records->record(index).succeeded)
            row = index;
    }
    if (row < 0) {
        log() << "screenshots: browser-record-menu: no card of a filed " << fileName << '\n';
        log().flush();
        return false;
    }
    // The card must be inside the viewport, or the menu would be placed outside the panel's
    // picture.
    list->scrollTo(records->index(row));
    bool complete = true;
    for (const auto& [palette, variant] :
         {std::pair(lightPalette(), QStringLiteral("light")), std::pair(darkPalette(), QStringLiteral("dark"))}) {
        QApplication::setPalette(palette);
        QTest::qWait(200);
        // Measured again for each palette, since the change of palette can move the card.
        const QRect card = list->visualRect(records->index(row));
        // A quarter of the width left of the centre: on a card 320 pixels wide, about 80 pixels
        // from its left edge. The same point opens the menu and places it in the picture, so both
        // agree.
        const QPoint at = list->viewport()->mapTo(window, card.center() - QPoint(card.width() / 4, 0));
        const std::unique_ptr<QMenu> menu = list->makeContextMenu(row);
        menu->popup(window->mapToGlobal(at));
        QTest::qWait(200);
        // A menu is a window of its own: it is drawn over the panel where it opened.
        QPixmap image = window->grab();
        {
            // The inner block ends the painter before the image is saved.
            QPainter painter(&image);
            painter.drawPixmap(at, menu->grab());
        }
        menu->close();
        const QString file = m_output.filePath(QStringLiteral("browser-record-menu-") + m_language + u'-' + variant +
                                               QStringLiteral(".png"));
        if (!image.save(file)) {
            log() << "screenshots: " << file << ": could not be written\n";
            // Only marks the failure; the other palette is still drawn.
            complete = false;
        } else {
            log() << file << ' ' << image.width() << 'x' << image.height() << '\n';
        }
        log().flush();
    }
    return complete;
}

// The title must be the translated text, which is why callers translate it in the settings view's
// context. Returns false only when tabs exist but none has this title; without any tabs it logs
// that and returns true, so the panel is still captured.
bool ScreenshotTour::showSettingsTab(const QString& title)
{
    QWidget* window = panel();
    QObject* found = window ? window->findChild<QObject*>(QStringLiteral("settingsTabs")) : nullptr;
    // The tabs may be a tab widget or a bare tab bar.
    QTabBar* bar = nullptr;
    // The cast of a null pointer gives null as well, so a missing panel or missing tabs end in the
    // same branch below.
    if (auto* tabs = qobject_cast<QTabWidget*>(found))
        bar = tabs->tabBar();
    else
        bar = qobject_cast<QTabBar*>(found);
    if (!bar) {
        log() << "screenshots: no settings tabs to show \"" << title << "\"; the panel is drawn as it is\n";
        log().flush();
        return true;
    }
    for (int index = 0; index < bar->count(); ++index) {
        if (bar->tabText(index) == title) {
            bar->setCurrentIndex(index);
            return true;
        }
    }
    log() << "screenshots: the settings have no tab \"" << title << "\"\n";
    log().flush();
    return false;
}

} // namespace quorvel
