#pragma once

#include "records/IndexedDownloadFile.h"
#include "ui/LibraryListModel.h"

namespace quorvel {

// The cards of the index query's files: each row's name, help text and what accessibility reads.
class IndexedFileListModel : public LibraryListModel
{
    Q_OBJECT

public:
    explicit IndexedFileListModel(Paging paging, QObject* parent = nullptr);

    // The rows the controller publishes now.
    void setRows(const QList<IndexedDownloadFile>& rows) { adoptRows(m_rows, rows); }
    [[nodiscard]] const IndexedDownloadFile& file(int row) const { return m_rows.at(row); }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<IndexedDownloadFile> m_rows;
};

} // namespace quorvel
