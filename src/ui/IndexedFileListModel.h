#pragma once

#include "records/IndexedDownloadFile.h"
#include "ui/LibraryListModel.h"

namespace quorvel {

// The cards of the index query's files: each row's name, help text and what accessibility reads.
class IndexedFileListModel : public LibraryListModel
{
    Q_OBJECT

public:
    // `rows` is the list the controller publishes; it must outlive the model.
    IndexedFileListModel(const QList<IndexedDownloadFile>& rows, Paging paging, QObject* parent = nullptr);

    [[nodiscard]] const IndexedDownloadFile& file(int row) const { return m_rows.at(row); }

    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

private:
    [[nodiscard]] qsizetype publishedCount() const override { return m_rows.size(); }
    [[nodiscard]] QUuid publishedId(qsizetype row) const override { return m_rows.at(row).id; }

    const QList<IndexedDownloadFile>& m_rows;
};

} // namespace quorvel
