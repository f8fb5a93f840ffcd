/*
 * Builds a fixed-width column of controls over two card lists and keeps it in step with the
 * controller's state. Data runs in one direction: a control calls an operation of the library, the
 * state emits a signal, and showState or showResults reads the state again and sets the widgets
 * from it. The query scope, files or operations, decides which filter bar, count, search text and
 * result page are in use. Both lists exist all the time, and switching scope only changes what is
 * visible.
 */
#include "ui/RecentActivityView.h"

#include "controller/ControllerState.h"
#include "controller/HistoryQuery.h"
#include "controller/IndexedFileQuery.h"
#include "controller/LibraryQueries.h"
#include "controller/QuorvelController.h"
#include "ui/Divider.h"
#include "ui/HistoryFilterBar.h"
#include "ui/IndexedFileCardDelegate.h"
#include "ui/IndexedFileFilterBar.h"
#include "ui/IndexedFileListModel.h"
#include "ui/LibraryCardList.h"
#include "ui/LibraryQueryMessage.h"
#include "ui/LibrarySearchField.h"
#include "ui/LibraryTexts.h"
#include "ui/OperationRecordCardDelegate.h"
#include "ui/OperationRecordListModel.h"
#include "ui/SegmentedPicker.h"
#include "ui/StatusMessageRow.h"
#include "ui/SymbolButton.h"
#include "ui/SymbolView.h"
#include "ui/ThemedLabel.h"

#include <QCoroTask>
#include <QEvent>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QProgressBar* busyIndicator(const QString& accessibleName, QWidget* parent)
{
    auto* indicator = new QProgressBar(parent);
    // An equal minimum and maximum of 0 puts QProgressBar in its busy mode, which moves without
    // claiming a percentage.
    indicator->setRange(0, 0);
    indicator->setTextVisible(false);
    indicator->setFixedSize(64, 6);
    indicator->setAccessibleName(accessibleName);
    return indicator;
}

} // namespace

RecentActivityView::RecentActivityView(QuorvelController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("recentActivityView"));
    setFixedWidth(viewWidth);
    setMinimumHeight(minimumHeight);
    setMaximumHeight(maximumHeight);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    // The lists come first: makeResults places them in pages and connectState connects to their
    // models, so both pointers must be set by then.
    makeLists();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeNavigationBar());
    column->addWidget(new Divider(0, this));
    column->addWidget(makeScopePicker());
    column->addWidget(new Divider(0, this));
    column->addWidget(makeQueryControls());
    column->addWidget(new Divider(0, this));
    column->addWidget(makeResults(), 1);

    // The signals report only later changes, so one showState call is needed to fill the widgets
    // with what the state holds already.
    connectState();
    showState();
}

void RecentActivityView::makeLists()
{
    // The lambdas below capture these two references and run long after this method returns. That
    // works because they refer to the controller's own objects, not to locals, and it requires the
    // controller to outlive the lists and their models.
    LibraryQueries& library = m_controller.library();
    const ControllerState& state = m_controller.state();
    const auto companionReady = [&state] { return state.stowlyIntegrationAvailability().isReady(); };

    m_files = new IndexedFileListModel(state.indexedFiles(),
                                       {.hasMore =
                                            [&library, &state] {
                                                // Another page is on offer only while the query
                                                // holds a cursor and no load is running. The second
                                                // test keeps the list from asking for the next page
                                                // again while the first request is under way.
                                                return library.indexedFileQuery().cursor().has_value() &&
                                                       !state.isLoadingIndexedFiles();
                                            },
                                        .loadMore = [&library] { library.indexedFileQuery().loadMore(); }});
    // The callbacks receive a row number and look the file up in m_files when they run, so they
    // act on the rows of that moment and need a row valid in the model. Revealing is a coroutine:
    // with this as its context, QCoro::connect drops the continuation if the view is destroyed
    // first. The empty continuation means the result is not used here.
    m_fileList = new LibraryCardList(
        m_files,
        {.showsStowlyAction = companionReady,
         .canAddToStowly = [this, &library](int row) { return library.canAddIndexedFileToStowly(m_files->file(row)); },
         .addToStowly = [this, &library](int row) { library.addIndexedFileToStowly(m_files->file(row)); },
         .reveal = [this,
                    &library](int row) { QCoro::connect(library.revealIndexedFile(m_files->file(row)), this, [] {}); }},
        this);
    m_fileList->setObjectName(QStringLiteral("fileList"));
    m_fileList->setItemDelegate(new IndexedFileCardDelegate(m_fileList));
    // Every card of the index has the same height: a long list lays out without measuring each.
    m_fileList->setUniformItemSizes(true);
    m_fileList->setAccessibleName(tr("下载文件查询结果列表"));

    // The history query may be null, unlike the index query, which is a reference. It is therefore
    // fetched again at each use and tested, never kept in a member.
    const auto historyQuery = [&library] { return library.historyQuery(); };
    m_records = new OperationRecordListModel(state.historyOperations(),
                                             {.hasMore =
                                                  [historyQuery, &state] {
                                                      // Without a history query there is nothing more to
                                                      // load; otherwise the rule is the same as for files:
                                                      // a cursor and no load in progress.
                                                      HistoryQuery* history = historyQuery();
                                                      return history && history->cursor().has_value() &&
                                                             !state.isLoadingHistory();
                                                  },
                                              .loadMore =
                                                  [historyQuery] {
                                                      if (HistoryQuery* history = historyQuery())
                                                          history->loadMore();
                                                  }});
    m_recordList = new LibraryCardList(
        m_records,
        {.showsStowlyAction = companionReady,
         .canAddToStowly = [this,
                            &library](int row) { return library.canAddHistoryRecordToStowly(m_records->record(row)); },
         .addToStowly = [this, &library](int row) { library.addHistoryRecordToStowly(m_records->record(row)); },
         .reveal = [this, &library](
                       int row) { QCoro::connect(library.revealHistoryRecord(m_records->record(row)), this, [] {}); },
         .canUndo =
             [this](int row) {
                 // Undo is offered only for a file move that succeeded. A failed move, or a record
                 // of another kind, gets no undo.
                 const OperationRecord& record = m_records->record(row);
                 return record.succeeded && record.operationKind == HistoryOperationKind::fileMove;
             },
         // The outcome shows in the status line.
         .undo =
             [this](int row) {
                 // The row is turned into the record's id before the coroutine starts, so the undo
                 // keeps its target even if rows shift while it runs.
                 QCoro::connect(m_controller.undo(m_records->record(row).id), this, [](const FilingUndoOutcome&) {});
             }},
        this);
    m_recordList->setObjectName(QStringLiteral("recordList"));
    m_recordList->setItemDelegate(new OperationRecordCardDelegate(m_recordList));
    m_recordList->setAccessibleName(tr("整理记录查询结果列表"));
}

QWidget* RecentActivityView::makeNavigationBar()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 13, 16, 13);
    row->setSpacing(8);
    auto* back = SymbolButton::backToPanel(tr("关闭文件查询"), bar);
    // The view does not close itself: it asks the library to hide it, so the controller's state
    // stays the one place that knows which screen is open.
    connect(back, &QPushButton::clicked, this, [this] { m_controller.library().hideRecentActivity(); });
    row->addWidget(back);
    row->addWidget(new ThemedLabel(tr("文件查询"), Typography::Style::headline, Theme::Tone::primary, bar));
    row->addStretch(1);
    m_reconciling = busyIndicator(tr("正在扫描下载文件夹"), bar);
    m_reconciling->setObjectName(QStringLiteral("reconcilingIndicator"));
    row->addWidget(m_reconciling);
    // Starts empty; showState writes the count for the scope in use.
    m_count = new ThemedLabel({}, Typography::Style::caption, Theme::Tone::secondary, bar);
    m_count->setObjectName(QStringLiteral("queryCount"));
    row->addWidget(m_count);
    return bar;
}

QWidget* RecentActivityView::makeScopePicker()
{
    auto* area = new QWidget(this);
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(14, 10, 14, 10);
    m_scope = new SegmentedPicker(
        tr("查询范围"),
        {LibraryTexts::text(LibraryQueryScope::files), LibraryTexts::text(LibraryQueryScope::operations)},
        [this](int choice) {
            // Index 0 means files and any other index operations. This must match the order of the
            // two texts above and the index that showState passes to setCurrent.
            m_controller.library().setLibraryQueryScope(choice == 0 ? LibraryQueryScope::files
                                                                    : LibraryQueryScope::operations);
        },
        area);
    m_scope->setObjectName(QStringLiteral("scopePicker"));
    row->addWidget(m_scope);
    return area;
}

QWidget* RecentActivityView::makeQueryControls()
{
    auto* area = new QWidget(this);
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(14, 11, 14, 11);
    column->setSpacing(10);
    m_search = new LibrarySearchField([this](const QString& text) { editSearchText(text); }, area);
    m_search->setObjectName(QStringLiteral("searchField"));
    column->addWidget(m_search);

    auto* filters = new QVBoxLayout;
    filters->setSpacing(8);
    // Both filter bars sit in the same column and showState makes exactly one of them visible, so
    // the hint below follows whichever is shown.
    m_fileFilters = new IndexedFileFilterBar(m_controller.library(), area);
    m_fileFilters->setObjectName(QStringLiteral("fileFilters"));
    filters->addWidget(m_fileFilters);
    m_recordFilters = new HistoryFilterBar(m_controller.library(), area);
    m_recordFilters->setObjectName(QStringLiteral("recordFilters"));
    filters->addWidget(m_recordFilters);
    auto* hint = new QHBoxLayout;
    hint->setSpacing(6);
    m_hintSymbol = new SymbolView(QStringLiteral("magnifyingglass.circle"), 11, Theme::Tone::secondary, area);
    hint->addWidget(m_hintSymbol, 0, Qt::AlignTop);
    m_hint = new ThemedLabel({}, Typography::Style::caption, Theme::Tone::secondary, area);
    m_hint->setObjectName(QStringLiteral("queryHint"));
    m_hint->setWordWrap(true);
    hint->addWidget(m_hint, 1);
    filters->addLayout(hint);
    column->addLayout(filters);

    m_status = new StatusMessageRow(Theme::Tone::secondary, area);
    m_status->setObjectName(QStringLiteral("statusMessage"));
    column->addWidget(m_status);
    return area;
}

// Wraps a list and its loading indicator in one page. The indicator is handed back through the
// reference parameter, because showFileResults and showRecordResults later show and hide it on
// their own.
QWidget* RecentActivityView::makeListPage(LibraryCardList* list, QProgressBar*& loading)
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(list, 1);
    loading = busyIndicator(tr("正在加载"), page);
    // Its place stays when it hides: a list whose height changed lays out every row again, and
    // it shows and hides once per page.
    QSizePolicy keepsItsPlace = loading->sizePolicy();
    keepsItsPlace.setRetainSizeWhenHidden(true);
    loading->setSizePolicy(keepsItsPlace);
    column->addSpacing(12);
    column->addWidget(loading, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    return page;
}

QWidget* RecentActivityView::makeResults()
{
    // The pages are created as children of the view and move into the stack when added.
    // QStackedWidget shows the first one added until the first showState call chooses by state.
    m_results = new QStackedWidget(this);
    m_filePage = makeListPage(m_fileList, m_fileLoading);
    m_recordPage = makeListPage(m_recordList, m_recordLoading);
    m_message = new LibraryQueryMessage(m_results);
    m_message->setObjectName(QStringLiteral("resultMessage"));
    m_results->addWidget(m_filePage);
    m_results->addWidget(m_recordPage);
    m_results->addWidget(m_message);
    return m_results;
}

void RecentActivityView::connectState()
{
    const ControllerState* state = &m_controller.state();
    // The lists follow each change as the controller describes it, before its notification.
    connect(state, &ControllerState::indexedFilesReplaced, m_files, &LibraryListModel::showReplacedRows);
    connect(state, &ControllerState::indexedFilesAppended, m_files, &LibraryListModel::showAppendedRows);
    connect(state, &ControllerState::historyOperationsReplaced, m_records, &LibraryListModel::showReplacedRows);
    connect(state, &ControllerState::historyOperationsAppended, m_records, &LibraryListModel::showAppendedRows);
    // New rows affect only the results area, so these two signals skip the controls. The signals
    // in the loop below go to showState, which refreshes the controls and then ends in showResults
    // as well.
    connect(state, &ControllerState::indexedFilesChanged, this, &RecentActivityView::showResults);
    connect(state, &ControllerState::historyOperationsChanged, this, &RecentActivityView::showResults);
    // The braced list needs one common pointer type, so a signal with a different signature cannot
    // be added here and needs a connect call of its own.
    for (auto changed :
         {&ControllerState::libraryQueryScopeChanged, &ControllerState::indexedFileFilterChanged,
          &ControllerState::indexedFileQueryCountChanged, &ControllerState::isLoadingIndexedFilesChanged,
          &ControllerState::downloadsIndexErrorMessageChanged, &ControllerState::isReconcilingDownloadsIndexChanged,
          &ControllerState::historyFilterChanged, &ControllerState::historyTotalCountChanged,
          &ControllerState::isLoadingHistoryChanged, &ControllerState::historyErrorMessageChanged,
          &ControllerState::stowlyIntegrationAvailabilityChanged, &ControllerState::statusMessageChanged})
        connect(state, changed, this, &RecentActivityView::showState);
}

// Sets every control from the state, whichever signal called it. It can run at any time and any
// number of times, since it keeps nothing between calls.
void RecentActivityView::showState()
{
    const ControllerState& state = m_controller.state();
    const LibraryQueryScope scope = state.libraryQueryScope();
    const bool files = scope == LibraryQueryScope::files;
    // setCurrent does not call the picker's callback, so showing the scope here does not set it
    // again and start a loop.
    m_scope->setCurrent(files ? 0 : 1);

    // The scan concerns the file index only, so its indicator stays hidden in the operations scope
    // even while a scan runs.
    m_reconciling->setVisible(files && state.isReconcilingDownloadsIndex());
    // The count comes from the state, not from the number of loaded rows: with 50 rows loaded of
    // 300 found, the label speaks of 300.
    const qint64 count = files ? state.indexedFileQueryCount() : state.historyTotalCount();
    m_count->setText(tr("%n 条", nullptr, int(count)));
    m_count->setAccessibleName(tr("当前查询共 %n 条", nullptr, int(count)));

    m_search->setPlaceholder(files ? tr("搜索下载目录中的文件名或路径") : tr("搜索整理记录中的文件名、路径或失败原因"));
    // Each scope has its own search text in its own filter, so switching scope swaps the text in
    // the field and switching back restores it.
    m_search->showText(files ? state.indexedFileFilter().searchText : state.historyFilter().searchText);
    m_fileFilters->setVisible(files);
    m_recordFilters->setVisible(!files);
    // Only the visible bar is refreshed. The other one may lag behind, but it catches up when it
    // is shown, because a change of scope runs this method.
    if (files)
        m_fileFilters->showFilter(state.indexedFileFilter());
    else
        m_recordFilters->showFilter(state.historyFilter(), state.historyTotalCount());

    const bool companionReady = state.stowlyIntegrationAvailability().isReady();
    m_hintSymbol->setSymbol(files ? QStringLiteral("magnifyingglass.circle") : QStringLiteral("cursorarrow.click.2"),
                            Theme::Tone::secondary);
    m_hint->setText(LibraryTexts::hint(scope, companionReady));
    m_status->setMessage(state.statusMessage());
    showResults();
}

// A change in the scope that is not shown leads here too, but then only the visible scope's page
// is worked out again, with the same outcome.
void RecentActivityView::showResults()
{
    if (m_controller.state().libraryQueryScope() == LibraryQueryScope::files)
        showFileResults();
    else
        showRecordResults();
}

void RecentActivityView::showFileResults()
{
    const ControllerState& state = m_controller.state();
    // The order of the tests is the order of precedence: an error, then rows or a running load,
    // then the empty messages. With 20 rows loaded and an error set, the error is shown and the
    // rows are covered.
    if (!state.downloadsIndexErrorMessage().isEmpty()) {
        m_message->showError(tr("无法读取下载文件索引"), state.downloadsIndexErrorMessage());
        m_results->setCurrentWidget(m_message);
        return;
    }
    // A first load with no rows yet counts as a list, so the user sees an empty list with the busy
    // indicator instead of a brief message that nothing was found.
    if (!state.indexedFiles().isEmpty() || state.isLoadingIndexedFiles()) {
        m_fileLoading->setVisible(state.isLoadingIndexedFiles());
        m_results->setCurrentWidget(m_filePage);
        return;
    }
    // An empty result has two causes. With filters active the message offers an action that clears
    // them; without filters there is nothing to clear, so no action is passed.
    if (LibraryTexts::isFiltering(state.indexedFileFilter())) {
        m_message->showEmpty(QStringLiteral("doc.text.magnifyingglass"), tr("没有匹配文件"),
                             tr("没有符合当前搜索和筛选条件的文件。"),
                             [this] { m_controller.library().indexedFileQuery().clearFilters(); });
    } else {
        m_message->showEmpty(QStringLiteral("doc.text.magnifyingglass"), tr("没有可查询的文件"),
                             tr("授权后，Quorvel 会在后台建立下载目录的只读文件索引。"), nullptr);
    }
    m_results->setCurrentWidget(m_message);
}

// Follows the same precedence as showFileResults, with the history's own error, rows and loading
// flag.
void RecentActivityView::showRecordResults()
{
    const ControllerState& state = m_controller.state();
    if (!state.historyErrorMessage().isEmpty()) {
        m_message->showError(tr("无法读取整理记录"), state.historyErrorMessage());
        m_results->setCurrentWidget(m_message);
        return;
    }
    if (!state.historyOperations().isEmpty() || state.isLoadingHistory()) {
        m_recordLoading->setVisible(state.isLoadingHistory());
        m_results->setCurrentWidget(m_recordPage);
        return;
    }
    const bool filtering = LibraryTexts::isFiltering(state.historyFilter());
    // Stays empty unless filters are active, and an empty function means the message has no reset
    // action. When set, it fetches the history query at the click, since the query may be null by
    // then.
    std::function<void()> reset;
    if (filtering)
        reset = [this] {
            if (HistoryQuery* history = m_controller.library().historyQuery())
                history->clearFilters();
        };
    // The title is the same with and without filters; only the explanation and the reset action
    // differ.
    m_message->showEmpty(QStringLiteral("clock.arrow.circlepath"), tr("还没有整理记录"),
                         filtering ? tr("没有符合当前搜索和筛选条件的记录。")
                                   : tr("文件整理成功或失败后，记录会永久保存在这台 Mac 上。"),
                         std::move(reset));
    m_results->setCurrentWidget(m_message);
}

// Translates the stack's page into the widget a caller wants: for a list page, the list inside it
// and not the wrapper that also holds the loading indicator.
QWidget* RecentActivityView::currentResults() const
{
    QWidget* shown = m_results->currentWidget();
    if (shown == m_filePage)
        return m_fileList;
    if (shown == m_recordPage)
        return m_recordList;
    return m_message;
}

// Sends the typed text to the query of the scope in use. In the operations scope the text is
// dropped if there is no history query.
void RecentActivityView::editSearchText(const QString& text)
{
    LibraryQueries& library = m_controller.library();
    if (m_controller.state().libraryQueryScope() == LibraryQueryScope::files) {
        library.indexedFileQuery().updateSearchText(text);
    } else if (HistoryQuery* history = library.historyQuery()) {
        history->updateSearchText(text);
    }
}

// The base class handles the event first; only a font change then leads to restyling the labels
// below this view.
void RecentActivityView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        ThemedLabel::restyleAll(this);
}

} // namespace quorvel
