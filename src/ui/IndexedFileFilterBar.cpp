/*
 * Turns menu choices and button clicks into changes of the index query, and shows the filter it is
 * given. The two directions are separate: a handler only calls the query, and the presence and
 * sort labels, the check mark and the reset button change when showFilter() is called. The sort
 * entries are matched to their values by position, which ties makeSortMenu() and showFilter() to
 * the same array.
 */
#include "ui/IndexedFileFilterBar.h"

#include "controller/LibraryQueries.h"
#include "ui/CategoryMenuButton.h"
#include "ui/FilterMenuButton.h"
#include "ui/LibraryTexts.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"
#include "ui/Typography.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>

namespace quorvel {

namespace {

constexpr DownloadFilePresenceFilter presences[] = {
    DownloadFilePresenceFilter::current, DownloadFilePresenceFilter::unavailable, DownloadFilePresenceFilter::all};
// The position in this array is also the position of the entry in the sort menu.
constexpr DownloadFileModificationSortOrder orders[] = {DownloadFileModificationSortOrder::newestFirst,
                                                        DownloadFileModificationSortOrder::oldestFirst};

} // namespace

IndexedFileFilterBar::IndexedFileFilterBar(LibraryQueries& library, QWidget* parent)
    : QWidget(parent), m_library(library)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_presence = makePresenceMenu();
    row->addWidget(m_presence);
    m_category = new CategoryMenuButton(
        [this](std::optional<HistoryFileCategory> category) { m_library.indexedFileQuery().setCategory(category); },
        this);
    m_category->setObjectName(QStringLiteral("indexCategoryMenu"));
    row->addWidget(m_category);
    m_sort = makeSortMenu();
    row->addWidget(m_sort);
    row->addStretch(1);
    m_reset = new QPushButton(tr("重置"), this);
    m_reset->setObjectName(QStringLiteral("indexResetButton"));
    // Otherwise Return in a dialog could press this button and clear the filters.
    m_reset->setAutoDefault(false);
    m_reset->setFont(Typography::font(Typography::Style::caption, m_reset->font()));
    connect(m_reset, &QPushButton::clicked, this, [this] { m_library.indexedFileQuery().clearFilters(); });
    row->addWidget(m_reset);
}

FilterMenuButton* IndexedFileFilterBar::makePresenceMenu()
{
    auto* menu = new FilterMenuButton(this);
    menu->setObjectName(QStringLiteral("presenceMenu"));
    // The handler captures the value itself, since the loop variable is gone by the time an entry
    // is chosen.
    for (DownloadFilePresenceFilter presence : presences)
        menu->entries()->addAction(LibraryTexts::text(presence), this,
                                   [this, presence] { m_library.indexedFileQuery().setPresence(presence); });
    return menu;
}

FilterMenuButton* IndexedFileFilterBar::makeSortMenu()
{
    auto* menu = new FilterMenuButton(this);
    menu->setObjectName(QStringLiteral("sortMenu"));
    menu->setAccessibleDescription(tr("选择按文件修改时间从新到旧或从旧到新排列"));
    for (DownloadFileModificationSortOrder order : orders)
        menu->entries()->addAction(LibraryTexts::text(order), this,
                                   [this, order] { m_library.indexedFileQuery().setModificationSortOrder(order); });
    return menu;
}

void IndexedFileFilterBar::showFilter(const DownloadFileFilter& filter)
{
    m_presence->setLabel(LibraryTexts::text(filter.presence), QStringLiteral("externaldrive"));
    m_presence->setAccessibleName(LibraryTexts::text(filter.presence));
    m_category->setSelected(filter.category);
    const QString order = LibraryTexts::text(filter.modificationSortOrder);
    m_sort->setLabel(order, QStringLiteral("arrow.up.arrow.down"));
    // The visible label relies on its arrows to say that it is about sorting; the spoken name has
    // to say so in words.
    m_sort->setAccessibleName(tr("修改时间排序：%1").arg(order));
    const QColor color = Theme::from(palette()).primary;
    const QList<QAction*> entries = m_sort->entries()->actions();
    // Entry i stands for orders[i], so the menu may hold nothing but the entries made from that
    // array; a separator would shift the match and run past its end. An empty icon removes the
    // mark from the order chosen before.
    for (qsizetype index = 0; index < entries.size(); ++index)
        entries.at(index)->setIcon(orders[index] == filter.modificationSortOrder
                                       ? SymbolIcons::tintedIcon(QStringLiteral("checkmark"), color)
                                       : QIcon());
    m_reset->setVisible(LibraryTexts::isFiltering(filter));
}

} // namespace quorvel
