/*
 * Lays out the history filters and the export menu in one row. A choice goes to the library's
 * HistoryQuery, and showFilter() puts a given filter back onto the controls. The query is fetched
 * anew for each choice because there may be none, in which case the choice is dropped. Exporting
 * goes to the library itself.
 */
#include "ui/HistoryFilterBar.h"

#include "controller/HistoryQuery.h"
#include "controller/LibraryQueries.h"
#include "ui/CategoryMenuButton.h"
#include "ui/FilterMenuButton.h"
#include "ui/LibraryTexts.h"
#include "ui/SegmentedPicker.h"

#include <QCoroTask>
#include <QHBoxLayout>
#include <QMenu>

#include <array>

namespace quorvel {

namespace {

// The order here is the order of the picker's segments. outcomeTexts() builds the texts from it,
// the picker's callback uses the choice as an index into it, and showFilter() searches it for the
// way back: choice 2 is the failed outcome.
constexpr std::array outcomes{HistoryOutcomeFilter::all, HistoryOutcomeFilter::succeeded, HistoryOutcomeFilter::failed};

QStringList outcomeTexts()
{
    QStringList texts;
    for (HistoryOutcomeFilter outcome : outcomes)
        texts.append(LibraryTexts::text(outcome));
    return texts;
}

} // namespace

HistoryFilterBar::HistoryFilterBar(LibraryQueries& library, QWidget* parent) : QWidget(parent), m_library(library)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_outcome = new SegmentedPicker(
        tr("结果"), outcomeTexts(),
        [this](int choice) {
            if (HistoryQuery* history = m_library.historyQuery())
                history->setOutcome(outcomes.at(std::size_t(choice)));
        },
        this);
    m_outcome->setObjectName(QStringLiteral("outcomePicker"));
    m_outcome->setMaximumWidth(outcomePickerMaximumWidth);
    row->addWidget(m_outcome);
    m_category = new CategoryMenuButton(
        [this](std::optional<HistoryFileCategory> category) {
            if (HistoryQuery* history = m_library.historyQuery())
                history->setCategory(category);
        },
        this);
    m_category->setObjectName(QStringLiteral("historyCategoryMenu"));
    row->addWidget(m_category);
    m_kind = makeKindMenu();
    row->addWidget(m_kind);
    // Takes up the spare width, which keeps the filters together and moves the export menu to the
    // far end.
    row->addStretch(1);
    m_export = makeExportMenu();
    row->addWidget(m_export);
}

FilterMenuButton* HistoryFilterBar::makeExportMenu()
{
    auto* menu = new FilterMenuButton(this);
    menu->setObjectName(QStringLiteral("exportMenu"));
    menu->setLabel(tr("导出"), QStringLiteral("square.and.arrow.up"));
    menu->setAccessibleName(tr("导出"));
    menu->setAccessibleDescription(tr("导出当前整理记录查询"));
    const auto exportAs = [this](HistoryExportFormat format) {
        // The export is a coroutine that goes on after the click. The empty callback means that
        // the bar does nothing more when it ends.
        return [this, format] { QCoro::connect(m_library.exportHistory(format), this, [] {}); };
    };
    menu->entries()->addAction(tr("导出 CSV…"), this, exportAs(HistoryExportFormat::csv));
    menu->entries()->addAction(tr("导出 JSON…"), this, exportAs(HistoryExportFormat::json));
    return menu;
}

FilterMenuButton* HistoryFilterBar::makeKindMenu()
{
    // The button gets its label from showFilter(), so it has no text or symbol until that has been
    // called once.
    auto* menu = new FilterMenuButton(this);
    menu->setObjectName(QStringLiteral("historyKindMenu"));
    menu->setAccessibleName(tr("操作类型"));
    menu->setAccessibleDescription(tr("只显示一种操作的记录"));
    const auto choose = [this](std::optional<HistoryOperationKind> kind) {
        // The handler keeps its own copy of the kind, because it runs long after this function and
        // its loop variable are gone.
        return [this, kind] {
            if (HistoryQuery* history = m_library.historyQuery())
                history->setOperationKind(kind);
        };
    };
    menu->entries()->addAction(tr("全部操作"), this, choose(std::nullopt));
    for (HistoryOperationKind kind : allHistoryOperationKinds)
        menu->entries()->addAction(displayName(kind), this, choose(kind));
    return menu;
}

void HistoryFilterBar::showFilter(const HistoryFilter& filter, qint64 totalCount)
{
    m_kind->setLabel(filter.operationKind ? displayName(*filter.operationKind) : tr("全部操作"),
                     QStringLiteral("line.3.horizontal.decrease.circle"));
    // The position found becomes the segment's index: succeeded gives 1. An outcome that is not in
    // the array would give 3, one past the last segment, so a new outcome must be added there too.
    const auto chosen = std::find(outcomes.begin(), outcomes.end(), filter.outcome);
    m_outcome->setCurrent(int(chosen - outcomes.begin()));
    m_category->setSelected(filter.category);
    // A count of zero turns off only the export. The filters stay usable, so the user can widen a
    // query that found nothing.
    m_export->setEnabled(totalCount > 0);
}

} // namespace quorvel
