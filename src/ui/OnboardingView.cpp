/*
 * Shows the setup page: a scrolling column with an introduction, a folder card, an options card
 * and a privacy note, above a completion bar that stays in place. Folder access lives in the
 * controller's state, and showState mirrors it into the card and the bar. The two option switches
 * write to members of the view instead, and neither choice reaches the controller until finish
 * passes both to completeOnboarding. Access gates the finish button, the Return key and finish
 * itself.
 */
#include "ui/OnboardingView.h"

#include "controller/ControllerState.h"
#include "controller/QuorvelController.h"
#include "ui/Divider.h"
#include "ui/SettingsToggleRow.h"
#include "ui/SetupCard.h"
#include "ui/StatusMessageRow.h"
#include "ui/SymbolIcons.h"
#include "ui/SymbolView.h"
#include "ui/ThemedLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Makes a wrapping label with a minimum width of 200, which keeps a layout from squeezing the text
// into a narrow, very tall column.
ThemedLabel* paragraph(const QString& text, Typography::Style style, Theme::Tone tone, QWidget* parent)
{
    auto* label = new ThemedLabel(text, style, tone, parent);
    label->setWordWrap(true);
    label->setMinimumWidth(200);
    return label;
}

} // namespace

OnboardingView::OnboardingView(QuorvelController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("onboardingView"));
    setMinimumSize(500, 520);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    auto* scroll = new QScrollArea(this);
    // The content follows the viewport's width, so its paragraphs rewrap as the window changes.
    // With the horizontal bar off, whatever does not fit is reached by scrolling vertically.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(28, 26, 28, 22);
    column->setSpacing(18);
    // The make methods parent their widgets to the view; adding them to this layout moves them
    // under the scrolled content.
    column->addWidget(makeIntroduction());
    column->addWidget(makeFolderCard());
    column->addWidget(makeOptionsCard());
    column->addWidget(makePrivacyNote());
    column->addStretch(1);
    scroll->setWidget(content);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch of 1 gives spare height to the scroll area, so the divider and the completion
    // bar stay visible below it.
    layout->addWidget(scroll, 1);
    layout->addWidget(new Divider(0, this));
    layout->addWidget(makeCompletionBar());

    const ControllerState& state = m_controller.state();
    // The listed signals must share one type to fit the braced list. Each of them leads to a full
    // refresh.
    for (auto changed : {&ControllerState::hasFolderAccessChanged, &ControllerState::folderDisplayNameChanged,
                         &ControllerState::statusMessageChanged})
        connect(&state, changed, this, &OnboardingView::showState);
    // Comes last because showState dereferences widgets of both the folder card and the completion
    // bar.
    showState();
}

QWidget* OnboardingView::makeIntroduction()
{
    auto* introduction = new QWidget(this);
    auto* column = new QVBoxLayout(introduction);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(14);
    // Starts without a symbol name, because the application icon is set as its picture right
    // after.
    auto* icon = new SymbolView({}, 52, Theme::Tone::primary, introduction);
    icon->setPicture(SymbolIcons::applicationIcon());
    heading->addWidget(icon);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(
        new ThemedLabel(tr("欢迎使用 Quorvel"), Typography::Style::title, Theme::Tone::primary, introduction));
    titles->addWidget(new ThemedLabel(QStringLiteral("Downloads, day by day."), Typography::Style::subheadline,
                                      Theme::Tone::secondary, introduction));
    heading->addLayout(titles, 1);
    column->addLayout(heading);
    column->addWidget(paragraph(tr("Quorvel 会在下载完成后，按日期自动整理“下载”文件夹。最近的文件保持在浅层目录，"
                                   "较早的文件会按月和年份逐步收纳。"),
                                Typography::Style::body, Theme::Tone::primary, introduction));
    return introduction;
}

QWidget* OnboardingView::makeFolderCard()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(
        paragraph(tr("macOS 需要你明确授权。Quorvel 整理顶层文件，并核对 ZIP、RAR、7z "
                     "清单后整体归档解压文件夹。识别只在本机进行；深度整理下一层文件夹中的文件需要另行确认。"),
                  Typography::Style::subheadline, Theme::Tone::secondary, content));

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    // The question mark is a starting value; showState picks the symbol, the texts and the
    // button's caption from the current access.
    m_folderSymbol = new SymbolView(QStringLiteral("folder.badge.questionmark"), 20, Theme::Tone::secondary, content);
    row->addWidget(m_folderSymbol);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_folderState = new ThemedLabel({}, Typography::Style::subheadline, Theme::Tone::primary, content);
    m_folderState->setObjectName(QStringLiteral("folderState"));
    m_folderState->setSemibold(true);
    texts->addWidget(m_folderState);
    m_folderName = new ThemedLabel({}, Typography::Style::caption, Theme::Tone::secondary, content);
    m_folderName->setObjectName(QStringLiteral("onboardingFolderName"));
    m_folderName->setElideMode(Qt::ElideMiddle);
    m_folderName->setMinimumWidth(80);
    texts->addWidget(m_folderName);
    row->addLayout(texts, 1);
    m_folderButton = new QPushButton(content);
    m_folderButton->setObjectName(QStringLiteral("onboardingFolderButton"));
    m_folderButton->setAccessibleDescription(tr("打开系统文件夹选择器"));
    // The chooser runs asynchronously with the view as context. Its result is not read here;
    // changed access or a changed folder name comes back as a state signal.
    connect(m_folderButton, &QPushButton::clicked, this,
            [this] { QCoro::connect(m_controller.chooseDownloadsFolder(), this, [] {}); });
    row->addWidget(m_folderButton);
    column->addLayout(row);

    m_folderRequiredNotice = new QWidget(content);
    m_folderRequiredNotice->setObjectName(QStringLiteral("folderRequiredNotice"));
    auto* notice = new QHBoxLayout(m_folderRequiredNotice);
    notice->setContentsMargins(0, 0, 0, 0);
    notice->setSpacing(6);
    notice->addWidget(new SymbolView(QStringLiteral("info.circle"), 13, Theme::Tone::warning, m_folderRequiredNotice));
    notice->addWidget(paragraph(tr("完成设置前必须授权一个文件夹。"), Typography::Style::caption, Theme::Tone::warning,
                                m_folderRequiredNotice),
                      1);
    column->addWidget(m_folderRequiredNotice);
    return new SetupCard(QStringLiteral("1"), tr("选择“下载”文件夹"), content, this);
}

QWidget* OnboardingView::makeOptionsCard()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_launchAtLoginRow = new SettingsToggleRow(tr("登录时自动启动"), {}, tr("可稍后在菜单栏面板中更改"), content);
    m_launchAtLoginRow->setObjectName(QStringLiteral("launchAtLoginSwitch"));
    m_launchAtLoginRow->setSubtitle(tr("登录 macOS 后静默运行，并监控新的下载。"));
    // Set before toggled is connected, so this first value cannot come back through the handler.
    m_launchAtLoginRow->setChecked(m_launchAtLogin);
    // Stores the choice in the view only; the controller hears of it in finish.
    connect(m_launchAtLoginRow, &SettingsToggleRow::toggled, this, [this](bool on) { m_launchAtLogin = on; });
    column->addWidget(m_launchAtLoginRow);
    column->addWidget(new Divider(0, content));
    m_organizeExistingRow =
        new SettingsToggleRow(tr("立即整理已有文件"), {}, tr("关闭时不会自动整理授权前已经存在的文件"), content);
    m_organizeExistingRow->setObjectName(QStringLiteral("organizeExistingSwitch"));
    m_organizeExistingRow->setSubtitle(tr("整理顶层已有文件与能识别的解压文件夹。文件夹会整体移动，"
                                          "内部结构保持不变；普通文件夹保持原位。"));
    m_organizeExistingRow->setChecked(m_organizeExistingFiles);
    // Also kept in the view until finish. Unlike the login choice, it is not reloaded by
    // showEvent, so it survives the page being hidden and shown again.
    connect(m_organizeExistingRow, &SettingsToggleRow::toggled, this,
            [this](bool on) { m_organizeExistingFiles = on; });
    column->addWidget(m_organizeExistingRow);
    return new SetupCard(QStringLiteral("2"), tr("选择运行方式"), content, this);
}

QWidget* OnboardingView::makePrivacyNote()
{
    auto* note = new QWidget(this);
    auto* layout = new QHBoxLayout(note);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(8);
    layout->addWidget(new SymbolView(QStringLiteral("hand.raised.fill"), 13, Theme::Tone::secondary, note), 0,
                      Qt::AlignTop);
    layout->addWidget(paragraph(tr("所有整理和记录都只保存在这台 Mac 上；Quorvel "
                                   "不上传文件或文件名。启用更新检查时，仅连接官方网站获取版本信息与安装包。"),
                                Typography::Style::caption, Theme::Tone::secondary, note),
                      1);
    return note;
}

QWidget* OnboardingView::makeCompletionBar()
{
    auto* bar = new QWidget(this);
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(28, 12, 28, 14);
    column->setSpacing(8);
    m_statusMessage = new StatusMessageRow(Theme::Tone::primary, bar);
    m_statusMessage->setObjectName(QStringLiteral("onboardingStatusMessage"));
    column->addWidget(m_statusMessage);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    // showState makes this reminder visible exactly when it disables the finish button.
    m_chooseFirst = new ThemedLabel(tr("请先选择文件夹"), Typography::Style::caption, Theme::Tone::secondary, bar);
    m_chooseFirst->setObjectName(QStringLiteral("chooseFolderFirst"));
    row->addWidget(m_chooseFirst);
    row->addStretch(1);
    m_finishButton = new QPushButton(tr("完成设置"), bar);
    m_finishButton->setObjectName(QStringLiteral("finishButton"));
    m_finishButton->setDefault(true);
    connect(m_finishButton, &QPushButton::clicked, this, &OnboardingView::finish);
    row->addWidget(m_finishButton);
    column->addLayout(row);
    return bar;
}

// Derives the folder card and the bar from one access flag, so the two cannot disagree. With
// access there is a check mark, the folder name and an enabled finish button; without it, a
// question mark, no name, two reminders and a disabled button.
void OnboardingView::showState()
{
    const ControllerState& state = m_controller.state();
    const bool access = state.hasFolderAccess();
    m_folderSymbol->setSymbol(access ? QStringLiteral("checkmark.circle.fill")
                                     : QStringLiteral("folder.badge.questionmark"),
                              access ? Theme::Tone::running : Theme::Tone::secondary);
    m_folderState->setText(access ? tr("已授权") : tr("尚未授权"));
    // Written even without access, since the line below the tooltip then hides the label.
    m_folderName->setText(state.folderDisplayName());
    m_folderName->setToolTip(state.folderDisplayName());
    m_folderName->setVisible(access);
    m_folderButton->setText(access ? tr("重新选择…") : tr("选择文件夹…"));
    m_folderButton->setAccessibleName(access ? tr("重新选择下载文件夹") : tr("选择下载文件夹"));
    m_folderRequiredNotice->setVisible(!access);

    m_statusMessage->setMessage(state.statusMessage());
    m_chooseFirst->setVisible(!access);
    m_finishButton->setEnabled(access);
    // While the button is disabled, the description tells a screen reader what is still needed.
    m_finishButton->setAccessibleDescription(access ? tr("保存选择并开始使用 Quorvel") : tr("需要先授权下载文件夹"));
}

void OnboardingView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        ThemedLabel::restyleAll(this);
}

void OnboardingView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The login choice is taken afresh from the state on each show, which replaces a switch change
    // that was not finished. The member is assigned before the switch, so a toggled signal caused
    // by setChecked just stores the same value again.
    m_launchAtLogin = m_controller.state().launchAtLogin();
    m_launchAtLoginRow->setChecked(m_launchAtLogin);
}

void OnboardingView::keyPressEvent(QKeyEvent* event)
{
    // "完成设置" is the default action wherever the view is placed, also outside a dialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (m_finishButton->isEnabled())
            m_finishButton->click();
        // Accepted even when the button is disabled, so the key press does not travel on to a
        // parent widget.
        event->accept();
        return;
    }
    // Other keys, and Return with a modifier such as Shift, keep their normal handling.
    QWidget::keyPressEvent(event);
}

void OnboardingView::finish()
{
    // Reads access again, although the button is disabled without it, so completion depends on the
    // state at the moment of the call and not on the last refresh.
    if (!m_controller.state().hasFolderAccess())
        return;
    // The existing-files choice goes first and the login choice second; both are bools, so
    // swapping them would compile unnoticed. The view does not close itself afterwards.
    QCoro::connect(m_controller.completeOnboarding(m_organizeExistingFiles, m_launchAtLogin), this, [] {});
}

} // namespace quorvel
