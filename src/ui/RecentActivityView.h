#pragma once

#include <QWidget>

class QProgressBar;
class QStackedWidget;

namespace quorvel {

class HistoryFilterBar;
class IndexedFileFilterBar;
class IndexedFileListModel;
class LibraryCardList;
class LibraryQueryMessage;
class LibrarySearchField;
class OperationRecordListModel;
class QuorvelController;
class SegmentedPicker;
class StatusMessageRow;
class SymbolView;
class ThemedLabel;

// The "文件查询" screen: the index of the Downloads folder and the history of filings, searched
// and filtered, as cards. It keeps no query of its own: it shows the controller's state and every
// control calls one of the controller's operations.
class RecentActivityView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int viewWidth = 480;
    static constexpr int minimumHeight = 520;
    static constexpr int idealHeight = 640;
    static constexpr int maximumHeight = 740;

    explicit RecentActivityView(QuorvelController& controller, QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override { return {viewWidth, idealHeight}; }

    [[nodiscard]] LibraryCardList* fileList() const { return m_fileList; }
    [[nodiscard]] LibraryCardList* recordList() const { return m_recordList; }
    // The part of the results area shown now: a list or the message.
    [[nodiscard]] QWidget* currentResults() const;
    [[nodiscard]] LibraryQueryMessage* resultMessage() const { return m_message; }

protected:
    void changeEvent(QEvent* event) override;

private:
    [[nodiscard]] QWidget* makeNavigationBar();
    [[nodiscard]] QWidget* makeScopePicker();
    [[nodiscard]] QWidget* makeQueryControls();
    [[nodiscard]] QWidget* makeResults();
    [[nodiscard]] QWidget* makeListPage(LibraryCardList* list, QProgressBar*& loading);
    void makeLists();
    void connectState();
    void showState();
    void showResults();
    void showFileResults();
    void showRecordResults();
    void editSearchText(const QString& text);

    QuorvelController& m_controller;
    QProgressBar* m_reconciling = nullptr;
    ThemedLabel* m_count = nullptr;
    SegmentedPicker* m_scope = nullptr;
    LibrarySearchField* m_search = nullptr;
    IndexedFileFilterBar* m_fileFilters = nullptr;
    HistoryFilterBar* m_recordFilters = nullptr;
    SymbolView* m_hintSymbol = nullptr;
    ThemedLabel* m_hint = nullptr;
    StatusMessageRow* m_status = nullptr;
    QStackedWidget* m_results = nullptr;
    IndexedFileListModel* m_files = nullptr;
    OperationRecordListModel* m_records = nullptr;
    LibraryCardList* m_fileList = nullptr;
    LibraryCardList* m_recordList = nullptr;
    QWidget* m_filePage = nullptr;
    QWidget* m_recordPage = nullptr;
    QProgressBar* m_fileLoading = nullptr;
    QProgressBar* m_recordLoading = nullptr;
    LibraryQueryMessage* m_message = nullptr;
};

} // namespace quorvel
