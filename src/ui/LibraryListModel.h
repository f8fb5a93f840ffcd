#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QThreadPool>

#include <functional>

namespace quorvel {

// The rows of one query of the activity browser, as the controller publishes them. A longer list
// that begins with the rows already shown is a page appended: its rows are inserted, so the list
// keeps its place. Anything else is a new query and replaces the rows.
class LibraryListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // How the list asks the controller for its next page.
    struct Paging
    {
        std::function<bool()> hasMore;
        std::function<void()> loadMore;
    };

    explicit LibraryListModel(Paging paging, QObject* parent = nullptr);

    [[nodiscard]] bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

protected:
    template <typename Row> void adoptRows(QList<Row>& held, const QList<Row>& published);

private:
    // Whether `published` is `held` followed by more rows (or by the same rows, changed in place).
    template <typename Row> static bool continues(const QList<Row>& held, const QList<Row>& published);

    // Lets the rows replaced go on a worker: ending a hundred thousand rows would cost the main
    // thread a frame, and their texts are shared with the new rows only through atomic counts.
    template <typename Row> static void release(QList<Row>&& rows);

    static constexpr qsizetype releasedOnWorkerFrom = 4096;

    Paging m_paging;
};

template <typename Row> void LibraryListModel::release(QList<Row>&& rows)
{
    if (rows.size() < releasedOnWorkerFrom || !rows.isDetached())
        return;
    QThreadPool::globalInstance()->start([ending = std::move(rows)]() mutable { ending.clear(); });
}

template <typename Row> bool LibraryListModel::continues(const QList<Row>& held, const QList<Row>& published)
{
    if (published.size() < held.size())
        return false;
    if (held.isEmpty())
        return true;
    // A page appended leaves every row before it in place; a new query moves the rows. Checking the
    // ends and the middle keeps this constant for a list of any length.
    const qsizetype last = held.size() - 1;
    for (qsizetype row : {qsizetype(0), last / 2, last})
        if (held.at(row).id != published.at(row).id)
            return false;
    return true;
}

template <typename Row> void LibraryListModel::adoptRows(QList<Row>& held, const QList<Row>& published)
{
    if (held.constData() == published.constData() && held.size() == published.size())
        return;
    if (!continues(held, published)) {
        beginResetModel();
        held = published;
        endResetModel();
        return;
    }
    const qsizetype shown = held.size();
    if (published.size() > shown) {
        QList<Row> replaced = held;
        beginInsertRows({}, int(shown), int(published.size() - 1));
        held = published;
        endInsertRows();
        release(std::move(replaced));
        return;
    }
    // The same rows again, perhaps changed in place (a file that went away).
    held = published;
    if (shown > 0)
        Q_EMIT dataChanged(index(0), index(int(shown - 1)));
}

} // namespace quorvel
