/*
 * Builds the fixed-width panel once and afterwards refreshes it from the controller's state. The
 * constructor creates the sections from top to bottom, connects the state's signals and then fills
 * the widgets through showState and showTodayFiles. User input goes the other way: buttons and
 * rows call the controller, and the panel changes when the state signals back. The list of today's
 * files is torn down and rebuilt on each refresh, while the widgets around it are updated, shown
 * or hidden in place.
 */
#include "ui/MenuBarView.h"

#include "controller/ControllerContext.h"
#include "controller/ControllerState.h"
#include "controller/LibraryQueries.h"
#include "controller/QuorvelController.h"
#include "controller/TodayDownloads.h"
#include "services/QuorvelVersionInfo.h"
#include "ui/AccessibleElement.h"
#include "ui/BoundedScrollArea.h"
#include "ui/Divider.h"
#include "ui/MenuActionRow.h"
#include "ui/StatusMessageRow.h"
#include "ui/SymbolButton.h"
#include "ui/SymbolView.h"
#include "ui/ThemedLabel.h"
#include "ui/TodayFileRow.h"
#include "ui/UpdateAvailableRow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace {

// Shared by the heading, the placeholder and the list of today's section. It names MenuBarView::tr
// because a free function has no translation context of its own.
QString openTodayHint()
{
    return MenuBarView::tr("在访达中打开今天的归档文件夹");
}
constexpr int horizontalInset = 14;

// Gives the panel's rows a common side inset of 14 and a spacing of 10; callers choose just the
// vertical margin.
QHBoxLayout* rowLayout(QWidget* owner, int vertical = 10)
{
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(horizontalInset, vertical, horizontalInset, vertical);
    layout->setSpacing(10);
    return layout;
}

} // namespace

MenuBarView::MenuBarView(QuorvelController& controller, int panelWidth, QWidget* parent, QuorvelUpdater* updater)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("menuBarView"));
    setFixedWidth(panelWidth);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    column->addWidget(new Divider(0, this));
    column->addWidget(makeStatusBlock());
    m_statusBlockDivider = new Divider(0, this);
    column->addWidget(m_statusBlockDivider);
    // Without an updater the row is not created at all, so there is no update line to keep hidden.
    if (updater)
        column->addWidget(new UpdateAvailableRow(*updater, this));
    column->addWidget(makeTodaySection());
    column->addWidget(new Divider(0, this));

    auto* activity = new QWidget(this);
    auto* activityLayout = rowLayout(activity, 4);
    // MenuActionRow has a margin of 6 of its own, so the outer margin is 14 - 6 = 8 and the row's
    // content still starts at 14, in line with the header and footer.
    activityLayout->setContentsMargins(horizontalInset - 6, 4, horizontalInset - 6, 4);
    m_activityRow = new MenuActionRow(
        tr("文件查询"), QStringLiteral("doc.text.magnifyingglass"), std::nullopt, true,
        tr("搜索下载目录中的当前文件或查看完整整理记录"), [this] { m_controller.library().showRecentActivity(); },
        activity);
    m_activityRow->setObjectName(QStringLiteral("activityRow"));
    activityLayout->addWidget(m_activityRow);
    column->addWidget(activity);
    column->addWidget(new Divider(0, this));
    column->addWidget(makeFooter());

    // The sections must exist by now, because both fill methods dereference the widgets stored
    // while building. Calling them here shows the state as it already stands; the signals report
    // only later changes.
    connectState();
    showState();
    showTodayFiles();
}

// Sorts its own copy by completedAt, latest first. The strict comparison treats equal times as
// equivalent, so the stable sort leaves them in their given order: A at 9:00, B at 10:00 and C at
// 9:00 become B, A, C.
QList<TodayFileItem> MenuBarView::displayOrder(QList<TodayFileItem> files)
{
    std::stable_sort(files.begin(), files.end(), [](const TodayFileItem& left, const TodayFileItem& right) {
        return left.completedAt > right.completedAt;
    });
    return files;
}

// An empty version means that no update is available. A given version hides the pause state, so a
// paused application with an update is announced with the update alone.
QString MenuBarView::statusItemAccessibilityLabel(const QString& availableVersion, bool isPaused)
{
    if (!availableVersion.isEmpty())
        return tr("Quorvel，版本 %1 可更新").arg(availableVersion);
    return isPaused ? tr("Quorvel，已暂停") : QStringLiteral("Quorvel");
}

QWidget* MenuBarView::makeHeader()
{
    auto* header = new QWidget(this);
    auto* layout = rowLayout(header, 12);

    m_statusSymbol = new SymbolView(QStringLiteral("checkmark"), 15, Theme::Tone::running, header);
    m_statusSymbol->setCircleDiameter(34);
    m_statusSymbol->setObjectName(QStringLiteral("statusSymbol"));
    layout->addWidget(m_statusSymbol);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    titles->addWidget(
        new ThemedLabel(QStringLiteral("Quorvel"), Typography::Style::headline, Theme::Tone::primary, header));
    // Created blank; showState supplies the text and tone before the constructor returns.
    m_statusTitle = new ThemedLabel({}, Typography::Style::caption, Theme::Tone::running, header);
    m_statusTitle->setObjectName(QStringLiteral("statusTitle"));
    titles->addWidget(m_statusTitle);
    layout->addLayout(titles, 1);

    auto* settings = new SymbolButton(tr("设置"), QStringLiteral("gearshape"), Theme::Tone::primary, header);
    settings->setObjectName(QStringLiteral("settingsButton"));
    settings->setAccessibleName(tr("设置"));
    settings->setAccessibleDescription(tr("打开整理、文件夹、自动化与更新设置"));
    connect(settings, &QPushButton::clicked, this, &MenuBarView::openSettings);
    layout->addWidget(settings);

    m_pauseButton = new QPushButton(header);
    m_pauseButton->setObjectName(QStringLiteral("pauseButton"));
    // The button keeps no pause flag of its own; its caption changes when isPausedChanged leads
    // back to showState.
    connect(m_pauseButton, &QPushButton::clicked, this, [this] { m_controller.togglePaused(); });
    layout->addWidget(m_pauseButton);
    return header;
}

// Puts the folder warning and the status message in one container, so that showState can remove
// the block's margins and its divider together when neither part has anything to say.
QWidget* MenuBarView::makeStatusBlock()
{
    m_statusBlock = new QWidget(this);
    auto* column = new QVBoxLayout(m_statusBlock);
    column->setContentsMargins(horizontalInset, 10, horizontalInset, 10);
    column->setSpacing(8);

    m_folderWarning = new QWidget(m_statusBlock);
    m_folderWarning->setObjectName(QStringLiteral("folderWarning"));
    auto* warning = new QHBoxLayout(m_folderWarning);
    warning->setContentsMargins(0, 0, 0, 0);
    warning->setSpacing(10);
    warning->addWidget(
        new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 18, Theme::Tone::warning, m_folderWarning), 0,
        Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new ThemedLabel(tr("需要访问“下载”文件夹"), Typography::Style::subheadline, Theme::Tone::primary,
                                  m_folderWarning);
    title->setSemibold(true);
    title->setWordWrap(true);
    texts->addWidget(title);
    auto* line = new ThemedLabel(tr("重新授权后，Quorvel 才能继续整理文件。"), Typography::Style::caption,
                                 Theme::Tone::secondary, m_folderWarning);
    line->setWordWrap(true);
    texts->addWidget(line);
    warning->addLayout(texts, 1);
    auto* authorize = new QPushButton(tr("授权"), m_folderWarning);
    authorize->setObjectName(QStringLiteral("authorizeButton"));
    authorize->setAccessibleName(tr("重新授权下载文件夹"));
    // Choosing a folder is asynchronous. Passing this as the context ties the continuation to the
    // view's lifetime, and the empty handler is enough because the panel learns of changed access
    // or a changed name through the state's signals.
    connect(authorize, &QPushButton::clicked, this,
            [this] { QCoro::connect(m_controller.chooseDownloadsFolder(), this, [] {}); });
    warning->addWidget(authorize, 0, Qt::AlignVCenter);
    column->addWidget(m_folderWarning);

    m_statusMessage = new StatusMessageRow(Theme::Tone::primary, m_statusBlock);
    m_statusMessage->setObjectName(QStringLiteral("statusMessage"));
    column->addWidget(m_statusMessage);
    return m_statusBlock;
}

// Stacks a heading, a placeholder and a list. The heading stays, while showTodayFiles shows either
// the placeholder or the list; a press action on each of the three opens today's folder.
QWidget* MenuBarView::makeTodaySection()
{
    auto* section = new QWidget(this);
    section->setObjectName(QStringLiteral("todaySection"));
    section->setToolTip(tr("打开今日文件夹"));
    auto* column = new QVBoxLayout(section);
    // The heading, the placeholder and the rows' layout add 6 themselves, which brings their
    // content back to the inset of 14.
    column->setContentsMargins(horizontalInset - 6, 8, horizontalInset - 6, 10);
    column->setSpacing(4);

    m_todayHeading = new AccessibleElement(QAccessible::Button, AccessibleElement::Children::combine, section);
    m_todayHeading->setObjectName(QStringLiteral("todayHeading"));
    m_todayHeading->setAccessibleDescription(openTodayHint());
    m_todayHeading->setPressAction([this] { openTodayFolder(); });
    auto* heading = new QHBoxLayout(m_todayHeading);
    heading->setContentsMargins(6, 4, 6, 4);
    heading->setSpacing(6);
    auto* title = new ThemedLabel(tr("今日下载"), Typography::Style::subheadline, Theme::Tone::primary, m_todayHeading);
    title->setSemibold(true);
    heading->addWidget(title);
    m_todayCount = new ThemedLabel({}, Typography::Style::caption, Theme::Tone::secondary, m_todayHeading);
    heading->addWidget(m_todayCount);
    heading->addStretch(1);
    heading->addWidget(new SymbolView(QStringLiteral("chevron.right"), 11, Theme::Tone::tertiary, m_todayHeading));
    column->addWidget(m_todayHeading);

    m_todayPlaceholder = new AccessibleElement(QAccessible::Button, AccessibleElement::Children::combine, section);
    m_todayPlaceholder->setObjectName(QStringLiteral("todayPlaceholder"));
    m_todayPlaceholder->setAccessibleName(tr("今天还没有下载文件，打开今日文件夹"));
    m_todayPlaceholder->setAccessibleDescription(openTodayHint());
    m_todayPlaceholder->setPressAction([this] { openTodayFolder(); });
    auto* placeholder = new QVBoxLayout(m_todayPlaceholder);
    placeholder->setContentsMargins(6, 12, 6, 12);
    placeholder->setSpacing(6);
    placeholder->addWidget(new SymbolView(QStringLiteral("tray"), 26, Theme::Tone::tertiary, m_todayPlaceholder), 0,
                           Qt::AlignHCenter);
    auto* empty = new ThemedLabel(tr("今天还没有下载文件"), Typography::Style::subheadline, Theme::Tone::secondary,
                                  m_todayPlaceholder);
    empty->setAlignment(Qt::AlignHCenter);
    empty->setWordWrap(true);
    placeholder->addWidget(empty);
    column->addWidget(m_todayPlaceholder);

    m_todayList = new AccessibleElement(QAccessible::Button, AccessibleElement::Children::contain, section);
    m_todayList->setObjectName(QStringLiteral("todayList"));
    m_todayList->setAccessibleName(tr("今日下载文件列表，打开今日文件夹"));
    m_todayList->setAccessibleDescription(openTodayHint());
    m_todayList->setPressAction([this] { openTodayFolder(); });
    auto* listLayout = new QVBoxLayout(m_todayList);
    listLayout->setContentsMargins(0, 0, 0, 0);
    m_todayScroll = new BoundedScrollArea(todayListMaximumHeight, m_todayList);
    // The scroll area takes no keyboard focus, and its viewport fills no background, so the
    // panel's own colour can show through.
    m_todayScroll->setFocusPolicy(Qt::NoFocus);
    m_todayScroll->viewport()->setAutoFillBackground(false);
    auto* rows = new QWidget(m_todayScroll);
    m_todayRows = new QVBoxLayout(rows);
    m_todayRows->setContentsMargins(6, 0, 6, 0);
    m_todayRows->setSpacing(0);
    m_todayScroll->setContent(rows);
    listLayout->addWidget(m_todayScroll);
    column->addWidget(m_todayList);
    return section;
}

QWidget* MenuBarView::makeFooter()
{
    auto* footer = new QWidget(this);
    auto* layout = rowLayout(footer, 9);
    m_folderName = new ThemedLabel({}, Typography::Style::caption, Theme::Tone::secondary, footer);
    m_folderName->setObjectName(QStringLiteral("folderName"));
    // A long folder name loses its middle and keeps both ends readable; showState puts the full
    // name in the tooltip.
    m_folderName->setElideMode(Qt::ElideMiddle);
    m_folderName->setMinimumWidth(60);
    layout->addWidget(m_folderName, 1);

    const QuorvelVersionInfo& version = QuorvelVersionInfo::current();
    auto* versionLabel = new ThemedLabel(QStringLiteral("v") + version.version, Typography::Style::caption,
                                         Theme::Tone::tertiary, footer);
    versionLabel->setObjectName(QStringLiteral("versionLabel"));
    versionLabel->setAccessibleName(tr("版本 %1（构建 %2）").arg(version.version, version.build));
    layout->addWidget(versionLabel);

    auto* quit = new SymbolButton(tr("退出"), QStringLiteral("power"), Theme::Tone::quit, footer);
    quit->setObjectName(QStringLiteral("quitButton"));
    quit->setAccessibleName(tr("退出 Quorvel"));
    quit->setAccessibleDescription(tr("停止监控并退出应用"));
    connect(quit, &QPushButton::clicked, this, &MenuBarView::quit);
    layout->addWidget(quit);
    return footer;
}

// Routes the signals to two refresh methods, each of which reads everything it needs from the
// state again. Neither relies on which signal called it, so several changes in a row may arrive in
// any order.
void MenuBarView::connectState()
{
    const ControllerState& state = m_controller.state();
    // The braced list compiles only while the listed signals share one type; a signal with another
    // signature needs a connect of its own.
    for (auto changed : {&ControllerState::isPausedChanged, &ControllerState::hasFolderAccessChanged,
                         &ControllerState::statusMessageChanged, &ControllerState::indexedFileCountChanged,
                         &ControllerState::folderDisplayNameChanged})
        connect(&state, changed, this, &MenuBarView::showState);
    connect(&state, &ControllerState::todayFilesChanged, this, &MenuBarView::showTodayFiles);
    // Each row is told at construction whether to offer the companion, so a change of availability
    // needs new rows.
    connect(&state, &ControllerState::stowlyIntegrationAvailabilityChanged, this, &MenuBarView::showTodayFiles);
}

void MenuBarView::showState()
{
    const ControllerState& state = m_controller.state();
    // Missing access outranks the pause: a paused application without a folder shows the
    // authorisation text, although the pause button still follows isPaused and offers to resume.
    if (!state.hasFolderAccess()) {
        m_statusTitle->setText(tr("等待文件夹授权"));
        m_statusTitle->setTone(Theme::Tone::warning);
        m_statusSymbol->setSymbol(QStringLiteral("exclamationmark"), Theme::Tone::warning);
    } else if (state.isPaused()) {
        m_statusTitle->setText(tr("自动整理已暂停"));
        m_statusTitle->setTone(Theme::Tone::secondary);
        m_statusSymbol->setSymbol(QStringLiteral("pause.fill"), Theme::Tone::secondary);
    } else {
        m_statusTitle->setText(tr("自动整理已开启"));
        m_statusTitle->setTone(Theme::Tone::running);
        m_statusSymbol->setSymbol(QStringLiteral("checkmark"), Theme::Tone::running);
    }

    const bool paused = state.isPaused();
    m_pauseButton->setText(paused ? tr("开启") : tr("暂停"));
    m_pauseButton->setAccessibleName(paused ? tr("开启自动整理") : tr("暂停自动整理"));
    m_pauseButton->setAccessibleDescription(paused ? tr("恢复监控并整理新的已完成下载")
                                                   : tr("立即停止处理新的下载文件"));

    m_folderWarning->setVisible(!state.hasFolderAccess());
    m_statusMessage->setMessage(state.statusMessage());
    // Either part is enough to show the block. With access and an empty message it goes away
    // together with its divider, so no empty strip or doubled line remains under the header.
    const bool showsBlock = !state.hasFolderAccess() || !state.statusMessage().isEmpty();
    m_statusBlock->setVisible(showsBlock);
    m_statusBlockDivider->setVisible(showsBlock);

    const qint64 indexed = state.indexedFileCount();
    // Zero indexed files give no badge instead of a 0. Other counts are written without group
    // separators, so 1200 becomes "1200".
    m_activityRow->setBadge(indexed != 0 ? std::optional(QString::number(indexed)) : std::nullopt);
    m_folderName->setText(state.hasFolderAccess() ? state.folderDisplayName() : tr("未授权文件夹"));
    m_folderName->setToolTip(m_folderName->text());
}

void MenuBarView::showTodayFiles()
{
    // takeAt hands over the layout item, but the item does not own its widget, so both are
    // deleted. Taking index 0 until it returns null empties the layout whatever its length. The
    // deletion is immediate, so the old rows are gone before new ones are added.
    while (QLayoutItem* item = m_todayRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const ControllerState& state = m_controller.state();
    const QList<TodayFileItem> files = displayOrder(state.todayFiles());
    const bool showsStowly = state.stowlyIntegrationAvailability().isReady();
    QWidget* rows = m_todayScroll->widget();
    for (qsizetype index = 0; index < files.size(); ++index) {
        const TodayFileItem& file = files[index];
        // The callbacks capture the file by value, because the sorted list dies with this call
        // while the row lives until the next rebuild.
        auto* row = new TodayFileRow(
            file, showsStowly, [this, file] { return m_controller.today().canAddTodayFileToStowly(file); },
            [this, file] { m_controller.today().addTodayFileToStowly(file); },
            [this, file] { QCoro::connect(m_controller.today().revealTodayFile(file), this, [] {}); }, rows);
        m_todayRows->addWidget(row);
        // Dividers go between rows only: three files give three rows and two dividers, and a
        // single file gives none.
        if (index + 1 < files.size())
            m_todayRows->addWidget(new Divider(27, rows));
    }

    m_todayCount->setText(QString::number(files.size()));
    // The plural form takes an int, hence the cast. The name repeats the count, so a screen reader
    // gets the number that m_todayCount displays.
    m_todayHeading->setAccessibleName(tr("今日下载，共 %n 个文件，打开今日文件夹", nullptr, int(files.size())));
    m_todayPlaceholder->setVisible(files.isEmpty());
    m_todayList->setVisible(!files.isEmpty());
    // Settle the rows' layout now, so the list takes its height before the panel is next shown.
    m_todayRows->activate();
    m_todayScroll->updateGeometry();
}

void MenuBarView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A changed font reaches the labels through restyleAll; other change events get just the base
    // handling.
    if (event->type() == QEvent::FontChange)
        ThemedLabel::restyleAll(this);
}

// Asks for fresh files each time the panel is shown. The rows are not touched here; a resulting
// todayFilesChanged rebuilds them.
void MenuBarView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_controller.today().refreshTodayFilesNow();
}

void MenuBarView::openTodayFolder()
{
    // No particular date or file is passed, and the Boolean result is dropped, so this method
    // itself reports nothing if the folder does not open.
    QCoro::connect(m_controller.openTodayFolder(std::nullopt), this, [](bool) {});
}

// Lowers the recent-activity flag before raising the settings flag, so this call leaves no moment
// with both set. The state is reached through context() because a writable reference is needed
// here.
void MenuBarView::openSettings()
{
    ControllerState& state = m_controller.context().state;
    state.setShowingRecentActivity(false);
    state.setShowingSettings(true);
}

// Stops the controller before emitting, so receivers of quitRequested find it already stopped. The
// view does not end the application; that is left to the receiver.
void MenuBarView::quit()
{
    m_controller.stop();
    Q_EMIT quitRequested();
}

} // namespace quorvel
