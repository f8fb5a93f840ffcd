/*
 * Lays out a row with an icon, two texts and two buttons, and keeps it in step with the updater it
 * refers to. Control runs in a circle: a click only hands the user's choice to the updater, and
 * the updater's change signals make the row read all of its state again. The row keeps no copy of
 * the version or status apart from the label texts.
 */
#include "ui/UpdateAvailableRow.h"

#include "services/QuorvelUpdater.h"
#include "ui/Divider.h"
#include "ui/SymbolView.h"
#include "ui/ThemedLabel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

UpdateAvailableRow::UpdateAvailableRow(QuorvelUpdater& updater, QWidget* parent)
    : QWidget(parent), m_updater(updater),
      m_title(new ThemedLabel({}, Typography::Style::subheadline, Theme::Tone::accent, this)),
      m_status(new ThemedLabel({}, Typography::Style::caption, Theme::Tone::secondary, this)),
      m_install(new QPushButton(tr("安装更新…"), this)), m_skip(new QPushButton(tr("跳过此版本"), this))
{
    setObjectName(QStringLiteral("updateAvailableRow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* layout = new QHBoxLayout;
    column->addLayout(layout);
    // The divider below belongs to the row, so it goes away with it.
    column->addWidget(new Divider(0, this));
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(10);
    layout->addWidget(new SymbolView(QStringLiteral("arrow.down.app"), 18, Theme::Tone::accent, this), 0,
                      Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title->setObjectName(QStringLiteral("updateAvailableTitle"));
    m_title->setSemibold(true);
    texts->addWidget(m_title);
    m_status->setObjectName(QStringLiteral("updateAvailableStatus"));
    m_status->setWordWrap(true);
    texts->addWidget(m_status);
    // The stretch of 1 gives the texts all the spare width, so the icon and the buttons, added
    // with 0, keep their own size at the edges.
    layout->addLayout(texts, 1);

    m_install->setObjectName(QStringLiteral("panelInstallUpdateButton"));
    m_install->setAccessibleName(m_install->text());
    m_install->setAccessibleDescription(tr("打开新版本的下载页面"));
    // The click changes nothing in the row itself; a new look comes only through the updater's
    // signals connected below.
    connect(m_install, &QPushButton::clicked, this, [this] { m_updater.userMadeChoice(UpdateChoice::install); });
    layout->addWidget(m_install, 0, Qt::AlignVCenter);

    m_skip->setObjectName(QStringLiteral("panelSkipUpdateButton"));
    m_skip->setFlat(true);
    m_skip->setAccessibleName(m_skip->text());
    m_skip->setAccessibleDescription(tr("不再提示这个版本，直到再次手动检查更新"));
    connect(m_skip, &QPushButton::clicked, this, [this] { m_updater.userMadeChoice(UpdateChoice::skip); });
    layout->addWidget(m_skip, 0, Qt::AlignVCenter);

    // The loop deduces one type from the braces, so a signal can join this list only if its
    // signature matches the others. With the row as receiver, Qt drops the connections when the
    // row is destroyed.
    for (auto changed : {&QuorvelUpdater::availableVersionChanged, &QuorvelUpdater::checkStatusChanged,
                         &QuorvelUpdater::canCheckForUpdatesChanged})
        connect(&m_updater, changed, this, &UpdateAvailableRow::showUpdater);
    // Signals report only later changes, so the state the updater already has must be read once
    // here.
    showUpdater();
}

void UpdateAvailableRow::showUpdater()
{
    const QString& available = m_updater.availableVersion();
    m_title->setText(tr("v%1 可更新").arg(available));
    const QString& status = m_updater.checkStatus();
    m_status->setText(status.isEmpty() ? tr("在下载页面获取新版本") : status);
    m_install->setEnabled(m_updater.canInstallUpdate());
    // An empty version means that no update is offered. The title set above then lacks its number,
    // but the row is hidden in the same call, so it is not seen.
    setVisible(!available.isEmpty());
}

} // namespace quorvel
