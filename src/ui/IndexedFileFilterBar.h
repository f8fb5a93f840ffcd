#pragma once

#include "records/DownloadFileFilter.h"

#include <QWidget>

class QPushButton;

namespace quorvel {

class CategoryMenuButton;
class FilterMenuButton;
class LibraryQueries;

// The index query's filters in one row: presence, category, modification order, and "重置"
// while the filter matches less than every present file.
class IndexedFileFilterBar : public QWidget
{
    Q_OBJECT

public:
    explicit IndexedFileFilterBar(LibraryQueries& library, QWidget* parent = nullptr);

    void showFilter(const DownloadFileFilter& filter);

private:
    [[nodiscard]] FilterMenuButton* makePresenceMenu();
    [[nodiscard]] FilterMenuButton* makeSortMenu();

    LibraryQueries& m_library;
    FilterMenuButton* m_presence;
    CategoryMenuButton* m_category;
    FilterMenuButton* m_sort;
    QPushButton* m_reset;
};

} // namespace quorvel
