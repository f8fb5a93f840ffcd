#pragma once

#include "controller/PagedQuery.h"
#include "core/Actor.h"
#include "records/HistoryClassification.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <QCoroFuture>

#include <memory>
#include <optional>
#include <utility>

namespace quorvel {

// A paged query over one store: keyset pages of `pageSize` records on the store's own actor, and
// the total counted once per query on a read-only connection of its own to the same database file,
// so no page ever waits behind the count. `Store` offers pageRecords, count, databasePath and
// openReadOnly. The filter and the loaded records are published: each query keeps them in its own
// properties of the controller's state, not here. A new query replaces the records; a next page is
// appended to them.
template <typename Store, typename Filter, typename Record, typename Cursor> class KeysetPagedQuery : public PagedQuery
{
public:
    [[nodiscard]] virtual const Filter& filter() const = 0;
    [[nodiscard]] virtual const QList<Record>& records() const = 0;
    [[nodiscard]] const std::optional<Cursor>& cursor() const { return m_cursor; }

    // Kept at once; the query runs once the typing pauses.
    void updateSearchText(const QString& text)
    {
        Filter edited = filter();
        edited.searchText = text;
        publishFilter(edited);
        searchTextChanged();
    }
    void setCategory(std::optional<HistoryFileCategory> category) { changeFilter(&Filter::category, category); }

    QCoro::Task<> loadPage(bool replacing, qint64 generation) override
    {
        if (!m_store) {
            storeMissing();
            co_return;
        }
        // While a search waits for the typing to pause, the cursor still belongs to the rows of the
        // previous text: a page after it under the new filter would mix the two queries.
        if (!replacing && (isLoading() || isSearchPending()))
            co_return;
        setLoading(true);
        loadStarted();
        const Filter filter = this->filter();
        const std::optional<Cursor> after = replacing ? std::nullopt : m_cursor;
        if (replacing)
            static_cast<void>(countMatches(filter, generation));
        QPointer<PagedQuery> self(this);
        auto loading =
            m_store->read([filter, after](Store& store) { return store.pageRecords(filter, after, pageSize); });
        auto page = co_await loading;
        if (!self || generation != m_generation)
            co_return; // the newer load owns the loading flag
        if (!page) {
            loadFailed(page.error().description());
        } else {
            m_cursor = page->nextCursor;
            if (replacing)
                publishRecords(page->records);
            else
                appendRecords(std::move(page->records));
            pageLoaded();
            Q_EMIT recordsChanged();
        }
        setLoading(false);
    }

protected:
    // `store` (none when it could not be opened) must outlive the query.
    KeysetPagedQuery(Actor<Store>* store, QString counterPurpose, QObject* parent)
        : PagedQuery(parent), m_store(store), m_counterPurpose(std::move(counterPurpose))
    {
    }

    virtual void publishFilter(const Filter& filter) = 0;
    virtual void publishRecords(const QList<Record>& records) = 0;
    // The next page, added to the published records in place: the rows loaded are never copied.
    virtual void appendRecords(QList<Record> page) = 0;
    virtual void storeMissing() {}
    virtual void loadStarted() {}
    virtual void pageLoaded() {}
    virtual void loadFailed(const QString& description) = 0;
    // The total of the current query arrived.
    virtual void counted(const Filter& /*filter*/, qint64 /*total*/) {}

    // A changed value reloads the query at once; an unchanged one does nothing.
    template <typename Value> void changeFilter(Value Filter::*field, Value value)
    {
        if (filter().*field == value)
            return;
        Filter changed = filter();
        changed.*field = std::move(value);
        publishFilter(changed);
        filterChanged();
    }

    [[nodiscard]] bool hasNextPage() const override { return m_cursor.has_value(); }
    void clearCursor() override { m_cursor.reset(); }

private:
    QCoro::Task<> countMatches(Filter filter, qint64 generation)
    {
        QPointer<PagedQuery> self(this);
        if (!m_counter) {
            auto locating = m_store->read([](Store& store) -> QString { return store.databasePath(); });
            const QString databasePath = co_await locating;
            if (!self)
                co_return;
            if (!m_counter) {
                auto opened = Store::openReadOnly(databasePath);
                if (!opened) {
                    if (generation == m_generation)
                        loadFailed(opened.error().description());
                    co_return;
                }
                m_counter =
                    std::make_unique<Actor<Store>>(std::make_unique<Store>(std::move(*opened)), m_counterPurpose);
            }
        }
        auto counting = m_counter->read([filter](Store& store) { return store.count(filter); });
        auto total = co_await counting;
        if (!self || generation != m_generation)
            co_return;
        if (!total) {
            loadFailed(total.error().description());
            co_return;
        }
        m_totalCount = *total;
        counted(filter, *total);
        Q_EMIT totalCountChanged();
    }

    Actor<Store>* m_store;
    QString m_counterPurpose;
    std::unique_ptr<Actor<Store>> m_counter;
    std::optional<Cursor> m_cursor;
};

} // namespace quorvel
