#pragma once

#include "records/HistoryFilter.h"

#include <QWidget>

namespace quorvel {

class CategoryMenuButton;
class FilterMenuButton;
class LibraryQueries;
class SegmentedPicker;

// The history query's filters in one row: outcome, category, and the export of what matches.
class HistoryFilterBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int outcomePickerMaximumWidth = 190;

    explicit HistoryFilterBar(LibraryQueries& library, QWidget* parent = nullptr);

    void showFilter(const HistoryFilter& filter, qint64 totalCount);

private:
    [[nodiscard]] FilterMenuButton* makeExportMenu();
    [[nodiscard]] FilterMenuButton* makeKindMenu();

    LibraryQueries& m_library;
    SegmentedPicker* m_outcome;
    CategoryMenuButton* m_category;
    FilterMenuButton* m_kind;
    FilterMenuButton* m_export;
};

} // namespace quorvel
