#include "controller/HistoryQuery.h"

#include <QCoroFuture>
#include <QPointer>

namespace quorvel {

HistoryQuery::HistoryQuery(Actor<HistoryStore>& store, QString databasePath, QObject* parent)
    : QObject(parent), m_store(store), m_databasePath(std::move(databasePath))
{
    m_searchDebounce.setSingleShot(true);
    m_searchDebounce.setInterval(searchDelayMilliseconds);
    connect(&m_searchDebounce, &QTimer::timeout, this, &HistoryQuery::reset);
}

HistoryQuery::~HistoryQuery() = default;

void HistoryQuery::updateSearchText(const QString& text)
{
    m_filter.searchText = text;
    ++m_generation; // a load in flight for the previous text is discarded
    m_searchDebounce.start();
}

void HistoryQuery::setOutcome(HistoryOutcomeFilter outcome)
{
    if (m_filter.outcome == outcome)
        return;
    m_filter.outcome = outcome;
    m_searchDebounce.stop();
    reset();
}

void HistoryQuery::setCategory(std::optional<HistoryFileCategory> category)
{
    if (m_filter.category == category)
        return;
    m_filter.category = category;
    m_searchDebounce.stop();
    reset();
}

void HistoryQuery::clearFilters()
{
    m_searchDebounce.stop();
    m_filter = HistoryFilter{};
    reset();
}

void HistoryQuery::reset()
{
    ++m_generation;
    m_cursor.reset();
    static_cast<void>(loadPage(true, m_generation));
}

void HistoryQuery::loadMore()
{
    if (!m_cursor || m_isLoading)
        return;
    static_cast<void>(loadPage(false, m_generation));
}

QCoro::Task<> HistoryQuery::loadPage(bool replacing, qint64 generation)
{
    if (!replacing && m_isLoading)
        co_return;
    m_isLoading = true;
    m_errorMessage.clear();
    const HistoryFilter filter = m_filter;
    const std::optional<HistoryCursor> after = replacing ? std::nullopt : m_cursor;
    if (replacing)
        static_cast<void>(countMatches(filter, generation));
    QPointer<HistoryQuery> self(this);
    auto loading =
        m_store.read([filter, after](HistoryStore& store) { return store.pageRecords(filter, after, pageSize); });
    auto page = co_await loading;
    if (!self || generation != m_generation)
        co_return; // the newer load owns the loading flag
    if (!page) {
        m_errorMessage = page.error().description();
    } else {
        if (replacing)
            m_records = page->records;
        else
            m_records.append(page->records);
        m_cursor = page->nextCursor;
        Q_EMIT recordsChanged();
    }
    m_isLoading = false;
}

QCoro::Task<> HistoryQuery::countMatches(HistoryFilter filter, qint64 generation)
{
    if (!m_counter) {
        auto opened = HistoryStore::openReadOnly(m_databasePath);
        if (!opened)
            co_return;
        m_counter = std::make_unique<Actor<HistoryStore>>(std::make_unique<HistoryStore>(std::move(*opened)),
                                                          QStringLiteral("history-count"));
    }
    QPointer<HistoryQuery> self(this);
    auto counting = m_counter->read([filter](HistoryStore& store) { return store.count(filter); });
    auto total = co_await counting;
    if (!self || generation != m_generation || !total)
        co_return;
    m_totalCount = *total;
    Q_EMIT totalCountChanged();
}

} // namespace quorvel
