#pragma once

#include "ui/LibraryListModel.h"
#include "ui/LibraryTexts.h"

#include <QList>

namespace quorvel {

// The cards of one published query: each row's name, help text and what accessibility reads.
template <typename Row> class PublishedRowsModel : public LibraryListModel
{
public:
    // `rows` is the list the controller publishes; it must outlive the model.
    PublishedRowsModel(const QList<Row>& rows, Paging paging, QObject* parent = nullptr)
        : LibraryListModel(std::move(paging), parent), m_rows(rows)
    {
        showReplacedRows();
    }

    [[nodiscard]] const Row& rowAt(int row) const { return m_rows.at(row); }

    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override
    {
        if (!isShownRow(index))
            return {};
        const Row& row = m_rows.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return row.fileName;
        case Qt::ToolTipRole:
            return LibraryTexts::cardHelp();
        case Qt::AccessibleTextRole:
            return LibraryTexts::accessibleName(row);
        case Qt::AccessibleDescriptionRole:
            return LibraryTexts::accessibleHint(row);
        default:
            return {};
        }
    }

private:
    [[nodiscard]] qsizetype publishedCount() const override { return m_rows.size(); }
    [[nodiscard]] QUuid publishedId(qsizetype row) const override { return m_rows.at(row).id; }

    const QList<Row>& m_rows;
};

} // namespace quorvel
