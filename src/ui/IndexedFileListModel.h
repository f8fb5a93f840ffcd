#pragma once

#include "records/IndexedDownloadFile.h"
#include "ui/PublishedRowsModel.h"

namespace quorvel {

// The cards of the index query's files.
class IndexedFileListModel : public PublishedRowsModel<IndexedDownloadFile>
{
    Q_OBJECT

public:
    using PublishedRowsModel::PublishedRowsModel;

    [[nodiscard]] const IndexedDownloadFile& file(int row) const { return rowAt(row); }
};

} // namespace quorvel
