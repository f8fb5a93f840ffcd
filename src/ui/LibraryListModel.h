#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QUuid>

#include <functional>

namespace quorvel {

// The rows of one query of the activity browser, read where the controller publishes them: the
// model holds no copy of them, only the ids of the rows the views were told about. The controller
// says how its list changed: a page appended is inserted, so the list keeps its place; rows replaced
// are a new query and reset the list, unless they are the same rows again.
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

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // The published rows were replaced.
    void showReplacedRows();
    // Rows were added at the end of the published rows from `first` on.
    void showAppendedRows(qsizetype first);

protected:
    // The published rows, as each model's own list has them.
    [[nodiscard]] virtual qsizetype publishedCount() const = 0;
    [[nodiscard]] virtual QUuid publishedId(qsizetype row) const = 0;

    // Whether `index` is a row shown that the published list still holds.
    [[nodiscard]] bool isShownRow(const QModelIndex& index) const;

private:
    [[nodiscard]] bool showsPublishedRows() const;
    void adoptPublishedIds(qsizetype first);

    Paging m_paging;
    QList<QUuid> m_shownIds;
};

} // namespace quorvel
