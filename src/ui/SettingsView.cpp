/*
 * Builds the two-tab settings page and keeps its widgets in line with the controller and the
 * updater. The constructor first has the make… functions create the widgets and fill the member
 * pointers, then connects the change signals, then fills in the first values. After that, user
 * actions go out as calls on the controller or updater, and changes come back through showState()
 * and showUpdater(), which rewrite their widgets in full. The companion's status row is the
 * exception: it is updated alone by its own signal.
 */
#include "ui/SettingsView.h"

#include "controller/ControllerContext.h"
#include "controller/ControllerState.h"
#include "controller/ExistingFileOrganizationScope.h"
#include "controller/QuorvelController.h"
#include "controller/TodayDownloads.h"
#include "services/QuorvelUpdater.h"
#include "services/QuorvelVersionInfo.h"
#include "services/StowlyIntegrationContract.h"
#include "ui/AccessibleElement.h"
#include "ui/Divider.h"
#include "ui/SettingsActionRow.h"
#include "ui/SettingsSection.h"
#include "ui/SettingsToggleRow.h"
#include "ui/StatusMessageRow.h"
#include "ui/StowlyFeatureRow.h"
#include "ui/StowlyIntegrationStatusRow.h"
#include "ui/SymbolButton.h"
#include "ui/SymbolIcons.h"
#include "ui/SymbolView.h"
#include "ui/ThemedLabel.h"

#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quorvel {

namespace {

const QString stowly = QStringLiteral("Stowly");

// A tab's page: a vertical scroll area holding a column inset by 16.
QScrollArea* scrollingColumn(QWidget* parent, QVBoxLayout*& column)
{
    // The content follows the viewport's width because the area is widget-resizable. With the
    // horizontal bar off, anything wider is cut and cannot be scrolled to, so long texts on the
    // pages have to wrap.
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    // The layout is set on the content before setWidget(), as QScrollArea expects. Callers get it
    // through the reference parameter and append their sections to it later.
    column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(18);
    scroll->setWidget(content);
    return scroll;
}

ThemedLabel* wrappedLabel(const QString& text, Typography::Style style, Theme::Tone tone, QWidget* parent)
{
    auto* label = new ThemedLabel(text, style, tone, parent);
    label->setWordWrap(true);
    // A wrapping label grows downwards as it narrows; the floor of 160 keeps a layout from
    // squeezing it into a thin, very tall column.
    label->setMinimumWidth(160);
    return label;
}

} // namespace

SettingsView::SettingsView(QuorvelController& controller, QuorvelUpdater& updater, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_updater(updater)
{
    setObjectName(QStringLiteral("settingsView"));
    // The width never changes, so with the 16 inset on both sides of a page a section gets at most
    // 380 - 32 = 348 pixels.
    setFixedWidth(380);
    setMinimumHeight(520);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeNavigationBar());
    column->addWidget(new Divider(0, this));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("settingsTabs"));
    m_tabs->setDocumentMode(true);
    // The order fixes the indexes: 0 is the general page and 1 the extensions page. tabShown() and
    // tintTabIcons() use these numbers directly, so inserting or moving a tab means changing them
    // too.
    m_tabs->addTab(makeGeneralTab(), tr("通用"));
    m_tabs->addTab(makeExtensionsTab(), tr("扩展功能"));
    // changeEvent() skips palette changes until both tabs exist, so the first icons have to be set
    // here.
    tintTabIcons();
    // Connected only once the tabs are in, because adding the first tab to an empty QTabWidget
    // already emits currentChanged.
    connect(m_tabs, &QTabWidget::currentChanged, this, &SettingsView::tabShown);
    column->addWidget(m_tabs, 1);

    // These three calls use the member pointers without null checks, so they must follow the
    // creation of both tabs. The signals report later changes only; the two show… calls supply the
    // values that hold now.
    connectState();
    showState();
    showUpdater();
}

QWidget* SettingsView::makeNavigationBar()
{
    auto* bar = new QWidget(this);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(16, 13, 16, 13);
    layout->setSpacing(8);
    auto* back = SymbolButton::backToPanel(tr("关闭设置"), bar);
    // The view does not hide itself. It only clears the flag in the shared state and leaves the
    // closing to whoever follows that flag.
    connect(back, &QPushButton::clicked, this, [this] { m_controller.context().state.setShowingSettings(false); });
    layout->addWidget(back);
    layout->addWidget(new ThemedLabel(tr("设置"), Typography::Style::headline, Theme::Tone::primary, bar));
    layout->addStretch(1);
    return bar;
}

QWidget* SettingsView::makeGeneralTab()
{
    QVBoxLayout* column = nullptr;
    QScrollArea* page = scrollingColumn(this, column);
    QWidget* content = page->widget();
    column->addWidget(makeOrganizationSection());
    column->addWidget(makeAutomationSection());
    column->addWidget(makeFolderSection());
    column->addWidget(makeHelpSection());
    column->addWidget(makeAboutSection());
    // This row sits below the sections and takes no space while there is no message, as it hides
    // itself then. The stretch after it takes up spare height, so the sections stay packed at the
    // top.
    m_statusMessage = new StatusMessageRow(Theme::Tone::secondary, content);
    m_statusMessage->setObjectName(QStringLiteral("settingsStatusMessage"));
    column->addWidget(m_statusMessage);
    column->addStretch(1);
    return page;
}

QWidget* SettingsView::makeOrganizationSection()
{
    auto* section = new SettingsSection(tr("整理工具"), this);
    struct Command
    {
        QString title;
        QString subtitle;
        QString symbol;
        std::function<void()> action;
    };
    // Each entry carries its own action, so a new command needs only a new entry: the loop below
    // builds its row, and showState() then enables or disables it with the others.
    const QList<Command> commands = {
        {tr("立即整理现有文件"), tr("整理顶层文件及已识别的解压文件夹，保留文件夹内部结构"),
         QStringLiteral("wand.and.stars"),
         [this] {
             // The run is asynchronous and its end needs no handling here; the view learns of
             // changes through the signals set up in connectState().
             QCoro::connect(m_controller.organizeExistingFiles(ExistingFileOrganizationScope::topLevel), this, [] {});
         }},
        {tr("深度整理子文件夹…"), tr("处理顶层和下一层文件夹，执行前会再次确认"),
         QStringLiteral("folder.badge.gearshape"), [this] { m_controller.requestDeepOrganizationConfirmation(); }},
        {tr("打开“下载”文件夹"), tr("在访达中打开当前授权的下载文件夹"), QStringLiteral("folder"),
         [this] { m_controller.openDownloadsFolder(); }},
    };
    for (const Command& command : commands) {
        // The list of rows already made doubles as the test for the first one, so dividers fall
        // only between rows: three commands give two dividers. This relies on the list being empty
        // when the function starts, which holds because the constructor builds the section once.
        if (!m_organizationRows.isEmpty())
            section->addDivider();
        auto* row = new SettingsActionRow(command.title, command.subtitle, command.symbol, false, command.action);
        section->addRow(row);
        m_organizationRows.append(row);
    }
    return section;
}

SettingsToggleRow* SettingsView::addToggle(QWidget* section, const QString& title, const QString& hint,
                                           const QString& symbol, const QString& note)
{
    // The cast is unchecked, so the widget passed in must really be a SettingsSection, as the one
    // from makeAutomationSection() is.
    auto* owner = static_cast<SettingsSection*>(section);
    auto* row = new SettingsToggleRow(title, symbol, hint);
    if (note.isEmpty()) {
        owner->addRow(row);
        return row;
    }
    // The row and its note stay together, 6 apart.
    auto* group = new QWidget;
    auto* stack = new QVBoxLayout(group);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    row->setParent(group);
    stack->addWidget(row);
    stack->addWidget(wrappedLabel(note, Typography::Style::caption, Theme::Tone::secondary, group));
    owner->addRow(group);
    // The toggle row is returned and not the group around it, so callers can connect to and update
    // the switch in the same way with or without a note.
    return row;
}

QWidget* SettingsView::makeAutomationSection()
{
    auto* section = new SettingsSection(tr("自动化"), this);
    // The pointers set here are needed twice: by the handlers below and by showState() and
    // showUpdater(), which refresh the switches later.
    m_extractedFolders =
        addToggle(section, tr("整理解压文件夹"), tr("核对 ZIP、RAR 或 7z 的目录清单，等待文件夹稳定后整体归档"),
                  QStringLiteral("archivebox"),
                  tr("核对仍在“下载”目录内的 ZIP、RAR 或 7z，匹配后整体归档，并遵循延迟设置。无法匹配、加密、分卷、"
                     "含链接或超过检查上限的目录会保留。"));
    section->addDivider();
    m_delayedOrganization =
        addToggle(section, tr("延迟整理"), tr("开启后保留当天下载，次日自动整理昨日及更早的文件；立即整理不受影响"),
                  QStringLiteral("clock.arrow.circlepath"),
                  tr("当天下载留在原处，次日整理昨日及更早的文件。若 Quorvel "
                     "未运行，会在下次启动时补整理；仍可手动立即整理。"));
    section->addDivider();
    m_launchAtLogin = addToggle(section, tr("登录时自动启动"), tr("控制登录 macOS 后是否自动运行 Quorvel"),
                                QStringLiteral("power"), {});
    section->addDivider();
    m_automaticUpdates = addToggle(section, tr("自动检查更新"), tr("每天在线检查一次新版本；不会上传文件或文件名"),
                                   QStringLiteral("arrow.triangle.2.circlepath"), {});
    section->addDivider();
    m_notifications =
        addToggle(section, tr("整理完成通知"), tr("控制每批文件整理完成后的系统通知"), QStringLiteral("bell"), {});

    // The handlers below run long after this function returns. They capture the controller's own
    // state object by reference, not a copy, and so read the value current at that moment.
    const ControllerState& state = m_controller.state();
    // The row already shows the requested value when this runs. Reading the state back after the
    // call corrects it if the request did not take: asked for on while the state stays off,
    // setChecked(false) turns the switch back. If the request held, the values match and
    // setChecked() does nothing.
    connect(m_extractedFolders, &SettingsToggleRow::toggled, this, [this, &state](bool requested) {
        m_controller.setOrganizeExtractedFoldersEnabled(requested);
        m_extractedFolders->setChecked(state.organizeExtractedFoldersEnabled());
    });
    connect(m_delayedOrganization, &SettingsToggleRow::toggled, this, [this, &state](bool requested) {
        m_controller.setDelayedOrganizationEnabled(requested);
        m_delayedOrganization->setChecked(state.delayedOrganizationEnabled());
    });
    connect(m_launchAtLogin, &SettingsToggleRow::toggled, this, [this, &state](bool requested) {
        m_controller.setLaunchAtLogin(requested);
        m_launchAtLogin->setChecked(state.launchAtLogin());
    });
    // The same write and read back as above, but the updater holds this value, so showUpdater()
    // and not showState() refreshes the switch.
    connect(m_automaticUpdates, &SettingsToggleRow::toggled, this, [this](bool requested) {
        m_updater.setAutomaticallyChecksForUpdates(requested);
        m_automaticUpdates->setChecked(m_updater.automaticallyChecksForUpdates());
    });
    // Permission is asked first: the switch shows what the controller publishes once it is known.
    connect(m_notifications, &SettingsToggleRow::toggled, this, [this, &state](bool requested) {
        // The result is not known when the call returns, so reading the state straight after it
        // could show the old value. The callback reads it once the task has finished; until then
        // the row can stay at the position the user asked for. With this view as the context, the
        // callback does not run after the view is gone.
        QCoro::connect(m_controller.setNotificationsEnabled(requested), this,
                       [this, &state] { m_notifications->setChecked(state.notificationsEnabled()); });
    });
    return section;
}

QWidget* SettingsView::makeFolderSection()
{
    auto* section = new SettingsSection(tr("下载文件夹"), this);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Symbol, name and button text all depend on folder access, so showState() sets them; the
    // symbol given here is only a starting value.
    m_folderSymbol = new SymbolView(QStringLiteral("folder.fill"), 14, Theme::Tone::accent, row);
    layout->addWidget(m_folderSymbol);
    m_folderName = new ThemedLabel({}, Typography::Style::subheadline, Theme::Tone::primary, row);
    m_folderName->setObjectName(QStringLiteral("settingsFolderName"));
    // A long name loses its middle and keeps both ends. showState() puts the full name in the
    // tooltip.
    m_folderName->setElideMode(Qt::ElideMiddle);
    m_folderName->setMinimumWidth(80);
    layout->addWidget(m_folderName, 1);
    m_folderButton = new QPushButton(row);
    m_folderButton->setObjectName(QStringLiteral("settingsFolderButton"));
    m_folderButton->setAccessibleDescription(tr("选择并授权当前用户的下载文件夹"));
    // Nothing is done with the result here. A new folder or a change of access reaches the row
    // through the state signals and showState().
    connect(m_folderButton, &QPushButton::clicked, this,
            [this] { QCoro::connect(m_controller.chooseDownloadsFolder(), this, [] {}); });
    layout->addWidget(m_folderButton);
    section->addRow(row);
    return section;
}

QWidget* SettingsView::makeHelpSection()
{
    auto* section = new SettingsSection(tr("帮助"), this);
    auto* reopen = new AccessibleElement(QAccessible::Button, AccessibleElement::Children::combine);
    reopen->setObjectName(QStringLiteral("reopenOnboarding"));
    auto* layout = new QHBoxLayout(reopen);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(11);
    auto* symbol = new SymbolView(QStringLiteral("sparkles"), 14, Theme::Tone::accent, reopen);
    symbol->setFrameSize(22, 16);
    layout->addWidget(symbol);
    layout->addWidget(
        new ThemedLabel(tr("重新打开欢迎页面"), Typography::Style::subheadline, Theme::Tone::primary, reopen), 1);
    // The children are combined into one accessible button, so the name is set on the row itself,
    // with the same text as the visible label.
    reopen->setAccessibleName(tr("重新打开欢迎页面"));
    reopen->setAccessibleDescription(tr("再次查看首次运行时的介绍与设置页面"));
    reopen->setPressAction([this] {
        // The hook may be unset, in which case pressing the row does nothing.
        if (m_controller.onShowOnboarding)
            m_controller.onShowOnboarding();
    });
    section->addRow(reopen);
    return section;
}

QWidget* SettingsView::makeAboutSection()
{
    auto* section = new SettingsSection(tr("关于"), this);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // No symbol name is given because the picture set on the next line, the application icon,
    // takes its place.
    auto* icon = new SymbolView({}, 36, Theme::Tone::primary, row);
    icon->setPicture(SymbolIcons::applicationIcon());
    layout->addWidget(icon);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new ThemedLabel(QStringLiteral("Quorvel"), Typography::Style::subheadline, Theme::Tone::primary, row);
    name->setSemibold(true);
    texts->addWidget(name);
    const QuorvelVersionInfo& version = QuorvelVersionInfo::current();
    // Both values go into one arg() call, which fills the places in a single pass, so a percent
    // sign inside the version could not be taken for a place marker. Version 1.4.0 with build 87
    // reads "版本 1.4.0（构建 87）".
    auto* versionText = new ThemedLabel(tr("版本 %1（构建 %2）").arg(version.version, version.build),
                                        Typography::Style::caption, Theme::Tone::secondary, row);
    versionText->setObjectName(QStringLiteral("settingsVersion"));
    texts->addWidget(versionText);
    // Starts empty; showUpdater() gives it a text and shows it only while a newer version is
    // known.
    m_availableVersion = new ThemedLabel({}, Typography::Style::caption, Theme::Tone::accent, row);
    m_availableVersion->setObjectName(QStringLiteral("availableVersion"));
    m_availableVersion->setSemibold(true);
    texts->addWidget(m_availableVersion);
    // How the last check went: a failure, "已是最新版本", or the check under way.
    m_updateStatus = wrappedLabel({}, Typography::Style::caption, Theme::Tone::secondary, row);
    m_updateStatus->setObjectName(QStringLiteral("updateStatus"));
    texts->addWidget(m_updateStatus);
    layout->addLayout(texts, 1);

    // One button serves both checking and installing. showUpdater() picks its label and
    // updateButtonClicked() its action, both from whether an available version is known, so the
    // two tests must stay the same.
    m_updateButton = new QPushButton(row);
    m_updateButton->setObjectName(QStringLiteral("updateButton"));
    m_updateButton->setAccessibleDescription(tr("在线检查是否有可用的 Quorvel 新版本"));
    connect(m_updateButton, &QPushButton::clicked, this, &SettingsView::updateButtonClicked);
    layout->addWidget(m_updateButton);
    section->addRow(row);
    return section;
}

QWidget* SettingsView::makeExtensionsTab()
{
    QVBoxLayout* column = nullptr;
    QScrollArea* page = scrollingColumn(this, column);

    auto* introduction = new SettingsSection(tr("产品介绍"), this);
    auto* product = new AccessibleElement(QAccessible::StaticText, AccessibleElement::Children::combine);
    product->setObjectName(QStringLiteral("stowlyIntroduction"));
    const QString description = tr("%1 是一款 macOS 本地暂存工具。文件、图片、文字、链接和录音都可先放入面板，"
                                   "需要时再拖出到其他应用。")
                                    .arg(stowly);
    // The visible name and description are separate labels, so they are joined here into the one
    // sentence read for the whole block.
    product->setAccessibleName(tr("%1，%2").arg(stowly, description));
    auto* productLayout = new QHBoxLayout(product);
    productLayout->setContentsMargins(0, 0, 0, 0);
    productLayout->setSpacing(11);
    auto* productSymbol = new SymbolView(QStringLiteral("tray.and.arrow.down.fill"), 20, Theme::Tone::accent, product);
    productSymbol->setFrameSize(24, 20);
    productLayout->addWidget(productSymbol, 0, Qt::AlignTop);
    auto* productTexts = new QVBoxLayout;
    productTexts->setSpacing(2);
    auto* productName = new ThemedLabel(stowly, Typography::Style::subheadline, Theme::Tone::primary, product);
    productName->setSemibold(true);
    productTexts->addWidget(productName);
    productTexts->addWidget(wrappedLabel(description, Typography::Style::caption, Theme::Tone::secondary, product));
    productLayout->addLayout(productTexts, 1);
    introduction->addRow(product);
    column->addWidget(introduction);

    auto* connection = new SettingsSection(tr("连接状态"), this);
    // The row gets its first value here because showState() does not touch it. Later values arrive
    // through the availability signal in connectState().
    m_stowlyStatus = new StowlyIntegrationStatusRow(m_controller.state().stowlyIntegrationAvailability());
    m_stowlyStatus->setObjectName(QStringLiteral("stowlyStatus"));
    connection->addRow(m_stowlyStatus);
    connection->addDivider();
    auto* recheck = new QPushButton(tr("重新检测"));
    recheck->setObjectName(QStringLiteral("stowlyRecheck"));
    recheck->setAccessibleDescription(tr("重新检查是否安装了兼容版本的%1").arg(stowly));
    // This only starts a new check. The status row is redrawn when the state reports a changed
    // availability, so a check with the same outcome leaves it as it is.
    connect(recheck, &QPushButton::clicked, this, [this] { m_controller.today().refreshStowlyIntegrationStatus(); });
    auto* recheckRow = new QWidget;
    auto* recheckLayout = new QHBoxLayout(recheckRow);
    recheckLayout->setContentsMargins(0, 0, 0, 0);
    recheckLayout->addWidget(recheck);
    recheckLayout->addStretch(1);
    recheck->setParent(recheckRow);
    connection->addRow(recheckRow);
    column->addWidget(connection);

    auto* features = new SettingsSection(tr("连接Stowly后获得的额外能力"), this);
    features->addRow(new StowlyFeatureRow(tr("今日下载"), tr("无需打开访达，可直接把当天文件暂存到%1。").arg(stowly),
                                          QStringLiteral("tray.full")));
    features->addDivider();
    features->addRow(new StowlyFeatureRow(tr("下载文件"), tr("可从文件查询结果中暂存仍在下载目录内的文件。"),
                                          QStringLiteral("doc.text.magnifyingglass")));
    features->addDivider();
    features->addRow(new StowlyFeatureRow(tr("整理记录"), tr("可将仍存在的原文件或整理后文件暂存，便于继续使用。"),
                                          QStringLiteral("clock.arrow.circlepath")));
    column->addWidget(features);

    auto* privacy = new SettingsSection(tr("权限与数据"), this);
    auto* privacyRow = new QWidget;
    auto* privacyLayout = new QHBoxLayout(privacyRow);
    privacyLayout->setContentsMargins(0, 0, 0, 0);
    privacyLayout->setSpacing(8);
    privacyLayout->addWidget(new SymbolView(QStringLiteral("lock.shield"), 13, Theme::Tone::secondary, privacyRow), 0,
                             Qt::AlignTop);
    privacyLayout->addWidget(
        wrappedLabel(
            tr("无需安装 Finder 扩展。Quorvel 只发送经过路径和文件身份验证的本机文件；复制、去重和保存由%1完成。")
                .arg(stowly),
            Typography::Style::caption, Theme::Tone::secondary, privacyRow),
        1);
    privacy->addRow(privacyRow);
    column->addWidget(privacy);

    auto* links = new SettingsSection(tr("了解与下载"), this);
    auto* homepage = new SymbolButton(tr("访问产品主页"), QStringLiteral("globe"), Theme::Tone::accent);
    homepage->setObjectName(QStringLiteral("stowlyHomepage"));
    homepage->setFlat(true);
    homepage->setCursor(Qt::PointingHandCursor);
    connect(homepage, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(StowlyIntegrationContract::homepageURL); });
    auto* linkRow = new QWidget;
    auto* linkLayout = new QVBoxLayout(linkRow);
    linkLayout->setContentsMargins(0, 0, 0, 0);
    linkLayout->setSpacing(4);
    homepage->setParent(linkRow);
    linkLayout->addWidget(homepage, 0, Qt::AlignLeft);
    linkLayout->addWidget(wrappedLabel(StowlyIntegrationContract::homepageURL.toString(), Typography::Style::caption,
                                       Theme::Tone::secondary, linkRow));
    links->addRow(linkRow);
    column->addWidget(links);
    column->addStretch(1);
    return page;
}

void SettingsView::connectState()
{
    const ControllerState& state = m_controller.state();
    // The signals in such a braced list must all have the same member pointer type, or the loop
    // does not compile; a signal with another parameter list needs its own connect(). Any one of
    // them triggers a full refresh, so several changes in a row run showState() several times.
    for (auto changed : {&ControllerState::hasFolderAccessChanged, &ControllerState::folderDisplayNameChanged,
                         &ControllerState::organizeExtractedFoldersEnabledChanged,
                         &ControllerState::delayedOrganizationEnabledChanged, &ControllerState::launchAtLoginChanged,
                         &ControllerState::notificationsEnabledChanged, &ControllerState::statusMessageChanged})
        connect(&state, changed, this, &SettingsView::showState);
    connect(&state, &ControllerState::stowlyIntegrationAvailabilityChanged, this,
            [this] { m_stowlyStatus->setAvailability(m_controller.state().stowlyIntegrationAvailability()); });
    for (auto changed :
         {&QuorvelUpdater::canCheckForUpdatesChanged, &QuorvelUpdater::automaticallyChecksForUpdatesChanged,
          &QuorvelUpdater::availableVersionChanged, &QuorvelUpdater::checkStatusChanged})
        connect(&m_updater, changed, this, &SettingsView::showUpdater);
}

void SettingsView::showState()
{
    // Every widget is rewritten whichever value changed. That is harmless for the switches:
    // setChecked() returns early on an equal value, so a new status message does not make readers
    // announce them again, and it emits no toggled, so nothing is sent back to the controller.
    const ControllerState& state = m_controller.state();
    const bool access = state.hasFolderAccess();
    // Without folder access the commands are disabled, the one that opens the folder included. The
    // automation switches are not tied to it.
    for (SettingsActionRow* row : m_organizationRows)
        row->setEnabled(access);
    m_extractedFolders->setChecked(state.organizeExtractedFoldersEnabled());
    m_delayedOrganization->setChecked(state.delayedOrganizationEnabled());
    m_launchAtLogin->setChecked(state.launchAtLogin());
    m_notifications->setChecked(state.notificationsEnabled());

    m_folderSymbol->setSymbol(access ? QStringLiteral("folder.fill") : QStringLiteral("folder.badge.questionmark"),
                              access ? Theme::Tone::accent : Theme::Tone::secondary);
    m_folderName->setText(access ? state.folderDisplayName() : tr("尚未授权"));
    // An empty tooltip clears the previous folder's name once access is gone.
    m_folderName->setToolTip(access ? state.folderDisplayName() : QString());
    m_folderButton->setText(access ? tr("重新授权…") : tr("选择文件夹…"));
    // The label changes with access, so the accessible name is copied from it each time and the
    // two cannot drift apart.
    m_folderButton->setAccessibleName(m_folderButton->text());
    m_statusMessage->setMessage(state.statusMessage());
}

void SettingsView::showUpdater()
{
    // This one value enables both the automatic check switch and the button, even when the button
    // offers an install. A switch disabled here still shows its value but ignores flips.
    const bool canCheck = m_updater.canCheckForUpdates();
    m_automaticUpdates->setChecked(m_updater.automaticallyChecksForUpdates());
    m_automaticUpdates->setEnabled(canCheck);
    const QString& available = m_updater.availableVersion();
    // With version 2.1 available this reads "v2.1 可更新" and the button says "安装更新…". With none the
    // text would lack its number, so the label is hidden and the button says "检查更新…".
    m_availableVersion->setText(tr("v%1 可更新").arg(available));
    m_availableVersion->setVisible(!available.isEmpty());
    m_updateButton->setText(available.isEmpty() ? tr("检查更新…") : tr("安装更新…"));
    m_updateButton->setAccessibleName(m_updateButton->text());
    m_updateButton->setEnabled(canCheck);
    m_updateStatus->setText(m_updater.checkStatus());
    m_updateStatus->setVisible(!m_updater.checkStatus().isEmpty());
}

// With an update offered the button installs it (the framework's offer); otherwise it checks now.
void SettingsView::updateButtonClicked()
{
    if (m_updater.availableVersion().isEmpty())
        m_updater.checkForUpdates();
    else
        m_updater.userMadeChoice(UpdateChoice::install);
}

void SettingsView::tabShown(int index)
{
    // Only the extensions page shows the companion's status, so it is checked again when that page
    // comes up and not for the general page.
    if (index == 1)
        m_controller.today().refreshStowlyIntegrationStatus();
}

void SettingsView::tintTabIcons()
{
    // The icons are made for one fixed colour and do not follow the theme, so they are rebuilt
    // from the current palette on each call.
    const QColor color = Theme::from(palette()).primary;
    m_tabs->setTabIcon(0, SymbolIcons::tintedIcon(QStringLiteral("gearshape"), color));
    m_tabs->setTabIcon(1, SymbolIcons::tintedIcon(QStringLiteral("puzzlepiece.extension"), color));
}

void SettingsView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        ThemedLabel::restyleAll(this);
    // The palette changes while the view is still being built, before the tabs exist.
    if (event->type() == QEvent::PaletteChange && m_tabs && m_tabs->count() == 2)
        tintTabIcons();
}

void SettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Showing the view again does not change the tab, so currentChanged stays silent. Without this
    // call, a view reopened on the extensions page would keep the status of the last check.
    tabShown(m_tabs->currentIndex());
}

} // namespace quorvel
