/*
 * Feeds the activity browser and carries out the actions on its listed items. The paged index and
 * history queries are made on demand through their accessors and start over when the browser
 * opens, the scope changes or, for the visible file list, the index has been reconciled. Results
 * and messages go out through the shared context state, and both stores live in the context and
 * may be absent. Item actions first resolve the recorded path under the authorised folder, then
 * pass it to the presenter or companion borrowed from TodayDownloads. Coroutines that use members
 * after an await hold a QPointer and check it first.
 */
#include "controller/LibraryQueries.h"

#include "controller/ControllerContext.h"
#include "controller/TodayDownloads.h"
#include "core/ArchiveDay.h"
#include "records/AuthorizedRootContainment.h"
#include "records/HistoryRecordLocationResolver.h"
#include "records/IndexedDownloadFileLocationResolver.h"
#include "services/FinderFolderPresenter.h"
#include "services/SaveFileChooser.h"

#include <QCoroFuture>
#include <QPointer>

namespace quorvel {
namespace {

const QString stowly = QStringLiteral("Stowly");

} // namespace

LibraryQueries::LibraryQueries(ControllerContext& context, TodayDownloads& today, SaveFileChooser* saveFileChooser,
                               QObject* parent)
    : QObject(parent), m_context(context), m_today(today), m_saveFileChooser(saveFileChooser),
      m_reconciler(context, this)
{
    // The reconciler is a member and this object is the receiver, so neither connection can
    // outlive the other side.
    connect(&m_reconciler, &DownloadsIndexReconciler::indexedFileCountChanged, this,
            [this](qint64 count) { m_context.state.setIndexedFileCount(count); });
    connect(&m_reconciler, &DownloadsIndexReconciler::downloadsIndexReconciled, this,
            &LibraryQueries::reloadIndexAfterReconciliation);
}

LibraryQueries::~LibraryQueries() = default;

void LibraryQueries::setStatusMessage(const QString& message)
{
    m_context.state.setStatusMessage(message);
}

// Callers dereference downloadsPath right after this returns true, so the path test must stay part
// of it; the state's flag alone would not make that valid.
bool LibraryQueries::hasFolderAccess() const
{
    return m_context.downloadsPath && m_context.state.hasFolderAccess();
}

// --- The browser ----------------------------------------------------------------------------

IndexedFileQuery& LibraryQueries::indexedFileQuery()
{
    // Made on first use: the stores are opened after this object (on a worker, so a query made
    // before the index opened is made again once it has).
    if (!m_indexedFileQuery || (!m_indexedFileQueryHasStore && m_context.downloadsIndexStore)) {
        // Remembers whether the current query was built with a store. A call before the index
        // opens builds one with null and leaves this false; the first call after it opens replaces
        // that query, and later calls keep the replacement. The replaced query is destroyed, so
        // fetch the reference anew instead of keeping it.
        m_indexedFileQueryHasStore = m_context.downloadsIndexStore != nullptr;
        m_indexedFileQuery =
            std::make_unique<IndexedFileQuery>(m_context.downloadsIndexStore.get(), m_context.state, this);
    }
    return *m_indexedFileQuery;
}

// Returns null until the history store is there, and the query stays owned here. Unlike the index
// query it is never built without a store, so it needs no rebuilding.
HistoryQuery* LibraryQueries::historyQuery()
{
    if (!m_historyQuery && m_context.historyStore) {
        m_historyQuery = std::make_unique<HistoryQuery>(*m_context.historyStore, m_context.state, this);
    }
    return m_historyQuery.get();
}

void LibraryQueries::showRecentActivity()
{
    m_context.state.setShowingSettings(false);
    m_context.state.setShowingRecentActivity(true);
    // Written to the state directly: setLibraryQueryScope would return early if files were already
    // the scope, and would otherwise reset the file query once more than needed.
    m_context.state.setLibraryQueryScope(LibraryQueryScope::files);
    IndexedFileQuery& files = indexedFileQuery();
    files.cancelSearch();
    files.reset();
    if (HistoryQuery* history = historyQuery()) {
        history->cancelSearch();
        history->reset();
    }
}

void LibraryQueries::hideRecentActivity()
{
    // Searches are cancelled while the browser still counts as showing; the loaded queries
    // themselves are kept for the next opening.
    cancelQueries();
    m_context.state.setShowingRecentActivity(false);
}

LibraryQueryScope LibraryQueries::libraryQueryScope() const
{
    return m_context.state.libraryQueryScope();
}

void LibraryQueries::setLibraryQueryScope(LibraryQueryScope scope)
{
    // Choosing the current scope again leaves its query alone, so its search and loaded pages are
    // not thrown away.
    if (libraryQueryScope() == scope)
        return;
    m_context.state.setLibraryQueryScope(scope);
    // The casts give both branches one type. The history branch can be null without a store; the
    // scope has changed by then, and only the reset is skipped.
    PagedQuery* query = scope == LibraryQueryScope::files ? static_cast<PagedQuery*>(&indexedFileQuery())
                                                          : static_cast<PagedQuery*>(historyQuery());
    if (!query)
        return;
    query->cancelSearch();
    query->reset();
}

// Looks at the members and not the accessors, so that cancelling never creates a query.
void LibraryQueries::cancelQueries()
{
    if (m_indexedFileQuery)
        m_indexedFileQuery->cancelSearch();
    if (m_historyQuery)
        m_historyQuery->cancelSearch();
}

void LibraryQueries::reloadIndexAfterReconciliation()
{
    // A hidden browser or the history scope needs no reload here, because showRecentActivity and
    // setLibraryQueryScope reset the file query when it comes into view.
    if (m_context.state.isShowingRecentActivity() && libraryQueryScope() == LibraryQueryScope::files)
        indexedFileQuery().reset();
}

// Reads one page with an empty filter and no starting point, so the panel's list does not depend
// on the filter set in the browser. An empty result means success, but also a missing store or an
// object destroyed meanwhile; only a returned string is a failure.
QCoro::Task<std::optional<QString>> LibraryQueries::refreshRecentOperations()
{
    if (!m_context.historyStore)
        co_return std::nullopt;
    QPointer<LibraryQueries> self(this);
    auto paging = m_context.historyStore->read(
        [](HistoryStore& store) { return store.page(HistoryFilter{}, std::nullopt, recentOperationLimit); });
    const auto page = co_await paging;
    if (!self)
        co_return std::nullopt;
    if (!page)
        co_return page.error().description();
    ControllerState& state = m_context.state;
    // The panel's state is filled before the browser's history reloads, so it does not wait for
    // that second read. Nothing touches this object after the reload, which is why no further
    // check of self follows it.
    state.setRecentOperations(page->records);
    state.setTotalOperationCount(page->totalCount);
    if (state.isShowingRecentActivity()) {
        if (HistoryQuery* history = historyQuery()) {
            auto reloading = history->reload();
            co_await reloading;
        }
    }
    co_return std::nullopt;
}

// --- Showing items --------------------------------------------------------------------------

QCoro::Task<> LibraryQueries::revealIndexedFile(IndexedDownloadFile file)
{
    if (!hasFolderAccess()) {
        setStatusMessage(tr("请先重新授权“下载”文件夹。"));
        co_return;
    }
    const QString root = *m_context.downloadsPath;
    FinderFolderPresenter& presenter = m_today.folderPresenter();
    // Tries the verified item first, then the nearest folder that survives on the recorded path.
    // For a file recorded in a/b whose folder b is gone, that can be a.
    if (const auto existing = IndexedDownloadFileLocationResolver::existingItemPath(file, root)) {
        auto revealing = presenter.reveal(*existing);
        co_await revealing;
        co_return;
    }
    const auto recorded = IndexedDownloadFileLocationResolver::recordedItemPath(file, root);
    if (!recorded) {
        setStatusMessage(tr("索引路径不在当前授权的“下载”文件夹内。"));
        co_return;
    }
    const auto folder = AuthorizedRootContainment::nearestSurvivingFolder(*recorded, root);
    if (!folder) {
        setStatusMessage(tr("文件及其最后记录位置已不存在。"));
        co_return;
    }
    // Set before the await, since this object may be gone once the folder has been opened.
    setStatusMessage(tr("文件已移动或删除，已打开最后记录位置。"));
    auto opening = presenter.open(*folder, std::nullopt);
    co_await opening;
}

QCoro::Task<> LibraryQueries::revealHistoryRecord(OperationRecord record)
{
    if (!hasFolderAccess()) {
        setStatusMessage(tr("请先授权“下载”文件夹。"));
        co_return;
    }
    const auto resolution = HistoryRecordLocationResolver::resolve(record, *m_context.downloadsPath);
    if (!resolution) {
        setStatusMessage(tr("记录中的文件和所在文件夹已不存在，或路径不在当前授权的“下载”文件夹内。"));
        co_return;
    }
    FinderFolderPresenter& presenter = m_today.folderPresenter();
    // The resolver has already chosen between item and folder; any kind other than revealItem is
    // opened as a folder, with a message saying so.
    if (resolution->kind == HistoryRecordLocationResolution::Kind::revealItem) {
        auto revealing = presenter.reveal(resolution->path);
        co_await revealing;
        co_return;
    }
    setStatusMessage(tr("记录中的文件可能已移动或删除，已打开其记录位置。"));
    auto opening = presenter.open(resolution->path, std::nullopt);
    co_await opening;
}

// --- The companion --------------------------------------------------------------------------

bool LibraryQueries::canAddIndexedFileToStowly(const IndexedDownloadFile& file) const
{
    // Readiness comes first, so no path is looked up while the companion cannot take files.
    return m_today.stowlyIntegrationAvailability().isReady() && existingItemPath(file);
}

void LibraryQueries::addIndexedFileToStowly(const IndexedDownloadFile& file)
{
    // The path is resolved again at the moment of sending, because the file may have moved since
    // canAddIndexedFileToStowly was asked.
    sendToStowly(existingItemPath(file), file.fileName,
                 tr("该下载记录对应的文件已移动、删除或被替换，无法添加到%1。").arg(stowly));
}

bool LibraryQueries::canAddHistoryRecordToStowly(const OperationRecord& record) const
{
    return m_today.stowlyIntegrationAvailability().isReady() && existingItemPath(record);
}

void LibraryQueries::addHistoryRecordToStowly(const OperationRecord& record)
{
    sendToStowly(existingItemPath(record), record.fileName,
                 tr("该整理记录对应的文件已移动或删除，无法添加到%1。").arg(stowly));
}

std::optional<QString> LibraryQueries::existingItemPath(const IndexedDownloadFile& file) const
{
    // Missing access and a missing file both give an empty result, so callers cannot tell them
    // apart.
    if (!hasFolderAccess())
        return std::nullopt;
    return IndexedDownloadFileLocationResolver::existingItemPath(file, *m_context.downloadsPath);
}

std::optional<QString> LibraryQueries::existingItemPath(const OperationRecord& record) const
{
    if (!hasFolderAccess())
        return std::nullopt;
    return HistoryRecordLocationResolver::existingItemPath(record, *m_context.downloadsPath);
}

void LibraryQueries::sendToStowly(const std::optional<QString>& path, const QString& displayName,
                                  const QString& goneMessage)
{
    if (!path) {
        setStatusMessage(goneMessage);
        return;
    }
    m_today.sendFileToStowly(*path, displayName);
}

// --- Export ---------------------------------------------------------------------------------

QString LibraryQueries::exportFileName(const ArchiveDay& day, HistoryExportFormat format)
{
    return tr("Quorvel-整理记录-") + day.encoded() + u'.' + fileExtension(format);
}

QCoro::Task<> LibraryQueries::exportHistory(HistoryExportFormat format)
{
    if (!m_context.historyStore) {
        setStatusMessage(tr("整理历史存储不可用，无法导出。"));
        co_return;
    }
    if (!m_saveFileChooser)
        co_return;
    // The date comes from the context's clock and calendar, so the proposed name follows the same
    // day as the rest of the controller.
    const ArchiveDay today = ArchiveDay::fromDate(m_context.clock(), ControllerContext::calendar());
    SaveFileChooserRequest request;
    request.title = tr("导出整理记录");
    request.confirmButtonText = tr("导出");
    request.proposedFileName = exportFileName(today, format);
    request.mimeType = mimeType(format);

    QPointer<LibraryQueries> self(this);
    auto choosing = m_saveFileChooser->chooseSaveFile(std::move(request));
    const std::optional<QString> destination = co_await choosing;
    // The dialog can stay open for long, so the object and the store are both checked again. A
    // cancelled choice ends here without a message.
    if (!self || !destination || destination->isEmpty() || !m_context.historyStore)
        co_return;
    HistoryQuery* history = historyQuery();
    // The filter is read after the dialog closes, so the export follows the filter in force then,
    // not the one at the time of the request.
    const HistoryFilter filter = history ? history->filter() : HistoryFilter{};
    // Filter, path and format are captured as copies, so the export does not refer back to this
    // coroutine's locals.
    auto exporting = m_context.historyStore->write([filter, path = *destination, format](HistoryStore& store) {
        return store.exportRecords(filter, path, format);
    });
    const auto exported = co_await exporting;
    if (!self)
        co_return;
    if (!exported) {
        setStatusMessage(tr("导出整理记录失败：") + exported.error().description());
        co_return;
    }
    setStatusMessage(tr("已导出 %n 条整理记录。", nullptr, int(*exported)));
    auto revealing = m_today.folderPresenter().reveal(*destination);
    co_await revealing;
}

} // namespace quorvel
