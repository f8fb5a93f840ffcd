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

namespace quorvel {

// A paged query over one store: keyset pages of `pageSize` records on the store's own actor, and
// the total counted once per query on a read-only connection of its own to the same database file,
// so no page ever waits behind the count. `Store` offers pageRecords, count, databasePath and
// openReadOnly.
template <typename Store, typename Filter, typename Record, typename Cursor> class KeysetPagedQuery : public PagedQuery
{
public:
    [[nodiscard]] const Filter& filter() const { return m_filter; }
    [[nodiscard]] const QList<Record>& records() const { return m_records; }
    [[nodiscard]] const std::optional<Cursor>& cursor() const { return m_cursor; }

    // Kept at once; the query runs once the typing pauses.
    void updateSearchText(const QString& text)
    {
        m_filter.searchText = text;
        searchTextChanged();
    }
    void setCategory(std::optional<HistoryFileCategory> category) { changeFilter(&Filter::category, category); }

    QCoro::Task<> loadPage(bool replacing, qint64 generation) override
    {
        if (!m_store) {
            storeMissing();
            co_return;
        }
        if (!replacing && m_isLoading)
            co_return;
        m_isLoading = true;
        loadStarted();
        const Filter filter = m_filter;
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
            if (replacing)
                m_records = page->records;
            else
                m_records.append(page->records);
            m_cursor = page->nextCursor;
            pageLoaded();
            Q_EMIT recordsChanged();
        }
        m_isLoading = false;
    }

protected:
    // `store` (none when it could not be opened) must outlive the query.
    KeysetPagedQuery(Actor<Store>* store, QString counterPurpose, QObject* parent)
        : PagedQuery(parent), m_store(store), m_counterPurpose(std::move(counterPurpose))
    {
    }

    virtual void storeMissing() {}
    virtual void loadStarted() {}
    virtual void pageLoaded() {}
    virtual void loadFailed(const QString& description) = 0;
    // The total of the current query arrived.
    virtual void counted(const Filter& /*filter*/, qint64 /*total*/) {}

    // A changed value reloads the query at once; an unchanged one does nothing.
    template <typename Value> void changeFilter(Value Filter::*field, Value value)
    {
        if (m_filter.*field == value)
            return;
        m_filter.*field = std::move(value);
        filterChanged();
    }

    [[nodiscard]] bool hasNextPage() const override { return m_cursor.has_value(); }
    void clearCursor() override { m_cursor.reset(); }

    Filter m_filter;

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
    QList<Record> m_records;
    std::optional<Cursor> m_cursor;
};

} // namespace quorvel
