/*
 * Drives the recent activity browser from its controls down to the stores and reads the outcome
 * back from the controller's state, the list models and the accessibility tree. A test first fills
 * the index or the history, then opens the view, then types, picks or scrolls as a user would.
 * Queries run asynchronously, so rows and counts are read only after a wait, while filter and
 * scope values are checked straight after the input because they must change at once. The view,
 * its models and the tests share one controller, so a value set on its state shows up in the
 * widgets.
 */
#include "ViewTestFixture.h"

#include "controller/HistoryQuery.h"
#include "controller/IndexedFileQuery.h"
#include "controller/LibraryQueries.h"
#include "core/FileSystemIdentity.h"
#include "records/HistoryStore.h"
#include "support/IndexSnapshot.h"
#include "ui/FilterMenuButton.h"
#include "ui/IndexedFileListModel.h"
#include "ui/LibraryCardList.h"
#include "ui/LibraryQueryMessage.h"
#include "ui/LibrarySearchField.h"
#include "ui/MenuActionRow.h"
#include "ui/MenuBarView.h"
#include "ui/OperationRecordListModel.h"
#include "ui/PanelView.h"
#include "ui/RecentActivityView.h"
#include "ui/SegmentedPicker.h"
#include "ui/ThemedLabel.h"

#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimeZone>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;
using test::AccessibilityProbe;

// Both totals exceed the 50 rows the tests see in a first page, so paging is exercised: 120 files
// come as 50, 50 and 20. Changing either number breaks the counts and row names spelled out in the
// tests.
constexpr int indexRows = 120;
constexpr int historyRows = 70;

// The number sets both the name and the time, so a higher number is a newer record and record-70
// heads a newest-first list of 70. The error text is present only on a failed record.
OperationRecord operation(int number, bool succeeded)
{
    const QString name = u"record-%1.pdf"_s.arg(number);
    return OperationRecord(
        QUuid::createUuid(), name, u"/home/user/Downloads/"_s + name, u"/home/user/Downloads/2026/12/18/"_s + name,
        QDateTime::fromSecsSinceEpoch(1'765'000'000 + number, QTimeZone::utc()), succeeded,
        succeeded ? std::nullopt : std::optional(u"权限不足，无法移动文件。"_s), HistoryFileCategory::document,
        HistoryOperationTrigger::automaticDownload, HistoryOperationKind::fileMove);
}

// What a consumer that trusts the list's signals, as a view's caches do, knows of its rows: it reads
// a row only when the list says it is new or changed.
class SignalledRows
{
public:
    SignalledRows(const IndexedFileListModel* model, QObject* context) : m_model(model)
    {
        // The rows already in the model were announced before this object existed, so they are
        // read once here; from then on the copy changes only through the four signals below.
        readAll();
        QObject::connect(model, &QAbstractItemModel::modelReset, context, [this] { readAll(); });
        QObject::connect(model, &QAbstractItemModel::rowsInserted, context,
                         [this](const QModelIndex&, int first, int last) {
                             // Rows are inserted in ascending order, so each name lands at its
                             // final index. For first 2 and last 3, row 2 goes in before row 3 and
                             // pushes the old row 2 down to 4.
                             for (int row = first; row <= last; ++row)
                                 m_names.insert(row, name(row));
                         });
        // The signal's range includes both ends, hence the + 1: first 2 and last 4 remove three
        // names.
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, context,
                         [this](const QModelIndex&, int first, int last) { m_names.remove(first, last - first + 1); });
        // A change keeps the number of rows, so names are overwritten in place. A model that
        // alters a row without this signal leaves the old name here, and that is the mismatch a
        // test can then detect.
        QObject::connect(model, &QAbstractItemModel::dataChanged, context,
                         [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                             for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                                 m_names[row] = name(row);
                         });
    }

    [[nodiscard]] const QStringList& names() const { return m_names; }

private:
    [[nodiscard]] QString name(int row) const { return m_model->data(m_model->index(row), Qt::DisplayRole).toString(); }
    void readAll()
    {
        m_names.clear();
        for (int row = 0; row < m_model->rowCount(); ++row)
            m_names.append(name(row));
    }

    // The model is not owned and has to outlive this object, since names are read from it whenever
    // a signal arrives.
    const IndexedFileListModel* m_model;
    QStringList m_names;
};

// The browser over a real controller whose index holds 120 generated files (alpha-1 … alpha-60 in a
// day folder, beta-61 … beta-120 at the top, newer by number) and whose history holds 70 records.
class RecentActivityViewTest : public test::ViewTestFixture
{
protected:
    // The modification time grows with the number, so the newest-first order starts at beta-120
    // and row r holds number 120 - r. The oldest-first order starts at alpha-1.
    void fillIndex()
    {
        QList<DownloadFileSnapshot> snapshots;
        for (int i = 1; i <= indexRows; ++i)
            snapshots.append(
                test::indexSnapshot((i <= 60 ? u"Day/alpha-%1.pdf"_s : u"beta-%1.pdf"_s).arg(i), 1'765'000'000 + i));
        reconcileIndex(snapshots);
    }

    // Waits for the store's write to finish, so the index is complete when this returns. A view
    // that is already open does not have to notice the change: its query must be reset to load the
    // new rows.
    void reconcileIndex(const QList<DownloadFileSnapshot>& snapshots)
    {
        const auto reconciled = controller()
                                    .context()
                                    .downloadsIndexStore
                                    ->write([snapshots](DownloadsIndexStore& store) {
                                        return store.reconcile(snapshots, QDateTime::currentDateTimeUtc());
                                    })
                                    .result();
        // A fatal assertion leaves only this helper, not the test that called it, and it needs a
        // void return type. The same holds for the other helpers that assert.
        ASSERT_TRUE(reconciled.has_value());
    }

    void fillHistory()
    {
        QList<OperationRecord> records;
        // Every tenth record fails: 10, 20 and so on up to 70, which makes 7 failures and 63
        // successes.
        for (int i = 1; i <= historyRows; ++i)
            records.append(operation(i, i % 10 != 0));
        const auto appended = controller()
                                  .context()
                                  .historyStore->write([records](HistoryStore& store) { return store.append(records); })
                                  .result();
        ASSERT_TRUE(appended.has_value());
    }

    // Opens the browser as the panel's row does, and waits for both first pages.
    RecentActivityView& open()
    {
        // The controller is told first, as the view is built over queries that this call sets
        // going.
        library().showRecentActivity();
        m_view = std::make_unique<RecentActivityView>(controller());
        m_view->show();
        waitUntilIdle();
        return *m_view;
    }

    // Idle means that neither list is loading and that no search is still pending. The pending
    // check matters after typing, when a search may be waiting to start and nothing is loading
    // yet. A timeout is recorded as a failure but does not stop the test.
    void waitUntilIdle()
    {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // Fetched anew on each poll and tested for null below, so a history query that
                // does not exist yet counts as not idle.
                HistoryQuery* history = library().historyQuery();
                return !state().isLoadingIndexedFiles() && !state().isLoadingHistory() &&
                       !library().indexedFileQuery().isSearchPending() && history && !history->isSearchPending();
            },
            10000));
        // Lets events already queued, such as layout or repaint work, run before the widgets are
        // examined.
        QCoreApplication::processEvents();
    }

    [[nodiscard]] LibraryQueries& library() { return controller().library(); }
    [[nodiscard]] AccessibilityProbe probe() const { return AccessibilityProbe(m_view.get()); }
    // Finds a child by its object name and type and gives null if there is none, so these names
    // must match the ones the view assigns.
    template <typename T> T* part(const QString& name) const { return m_view->findChild<T*>(name); }
    [[nodiscard]] QLineEdit* searchEditor() const { return part<QLineEdit>(u"searchEditor"_s); }
    [[nodiscard]] IndexedFileListModel* files() const
    {
        // The cast is unchecked: it relies on the file list being built over an
        // IndexedFileListModel. The record list below makes the same assumption about its own
        // model.
        return static_cast<IndexedFileListModel*>(m_view->fileList()->cards());
    }
    [[nodiscard]] OperationRecordListModel* records() const
    {
        return static_cast<OperationRecordListModel*>(m_view->recordList()->cards());
    }
    // Triggers the entry's action directly, without opening the popup, so no menu loop blocks the
    // test. The entry is matched by its exact visible text, and an unknown one fails the test
    // instead of being skipped.
    void chooseFromMenu(const QString& menu, const QString& entry)
    {
        auto* button = part<FilterMenuButton>(menu);
        ASSERT_NE(button, nullptr) << menu.toStdString();
        for (QAction* action : button->entries()->actions())
            if (action->text() == entry) {
                action->trigger();
                return;
            }
        FAIL() << "no entry " << entry.toStdString() << " in " << menu.toStdString();
    }
    [[nodiscard]] QString count() const { return part<ThemedLabel>(u"queryCount"_s)->text(); }
    // The total is counted apart from the page and may come after it.
    [[nodiscard]] QString countOnceCounted(const QString& expected) const
    {
        // The result of the wait is dropped on purpose: the caller compares the returned text, so
        // a timeout reports the count actually shown and not just a false condition.
        static_cast<void>(QTest::qWaitFor([&] { return count() == expected; }, 10000));
        return count();
    }

    // A member of the derived fixture is destroyed before the members of ViewTestFixture, so the
    // view goes before whatever the base class still holds at that point.
    std::unique_ptr<RecentActivityView> m_view;
};

// Switches from files to records and back, checking that the list, count, placeholder, hint and
// filter row all follow the scope held in the controller's state.
TEST_F(RecentActivityViewTest, TheScopePickerSwitchesBetweenFilesAndRecordsThroughTheController)
{
    fillIndex();
    fillHistory();
    open();
    EXPECT_EQ(state().libraryQueryScope(), LibraryQueryScope::files);
    EXPECT_EQ(m_view->currentResults(), m_view->fileList());
    // Only the first page is loaded, yet the count two lines on says 120: the total comes from the
    // whole query and not from the rows in the model.
    EXPECT_EQ(files()->rowCount(), 50);
    EXPECT_EQ(files()->file(0).fileName, u"beta-120.pdf"_s);
    EXPECT_EQ(countOnceCounted(u"120 条"_s), u"120 条"_s);
    EXPECT_TRUE(probe().hasElement(u"当前查询共 120 条"_s));
    EXPECT_EQ(searchEditor()->placeholderText(), u"搜索下载目录中的文件名或路径"_s);
    EXPECT_EQ(part<ThemedLabel>(u"queryHint"_s)->text(), u"只读索引整个下载目录；暂停自动整理不会暂停索引。"_s);
    EXPECT_TRUE(part<QWidget>(u"fileFilters"_s)->isVisible());
    EXPECT_FALSE(part<QWidget>(u"recordFilters"_s)->isVisible());

    auto* scope = part<SegmentedPicker>(u"scopePicker"_s);
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(scope->accessibleName(), u"查询范围"_s);
    scope->choose(1);
    // Checked before waiting, because the scope has to change with the click itself; only the rows
    // may arrive later.
    EXPECT_EQ(state().libraryQueryScope(), LibraryQueryScope::operations);
    waitUntilIdle();
    EXPECT_EQ(scope->current(), 1);
    EXPECT_EQ(m_view->currentResults(), m_view->recordList());
    EXPECT_EQ(records()->rowCount(), 50);
    // Record 70 carries the latest time, so it comes first, and 50 of the 70 records make up the
    // first page.
    EXPECT_EQ(records()->record(0).fileName, u"record-70.pdf"_s);
    EXPECT_EQ(countOnceCounted(u"70 条"_s), u"70 条"_s);
    EXPECT_EQ(searchEditor()->placeholderText(), u"搜索整理记录中的文件名、路径或失败原因"_s);
    EXPECT_EQ(part<ThemedLabel>(u"queryHint"_s)->text(), u"双击任一记录可在访达中显示文件"_s);
    EXPECT_FALSE(part<QWidget>(u"fileFilters"_s)->isVisible());
    EXPECT_TRUE(part<QWidget>(u"recordFilters"_s)->isVisible());
    EXPECT_TRUE(part<FilterMenuButton>(u"exportMenu"_s)->isEnabled());

    scope->choose(0);
    EXPECT_EQ(state().libraryQueryScope(), LibraryQueryScope::files);
    waitUntilIdle();
    EXPECT_EQ(m_view->currentResults(), m_view->fileList());
    EXPECT_EQ(countOnceCounted(u"120 条"_s), u"120 条"_s);
}

// Works through each control in turn and checks the matching field of the filter in the state. It
// also checks that a search typed in one scope leaves the other scope's filter alone.
TEST_F(RecentActivityViewTest, TheSearchTextAndEveryFilterReachTheController)
{
    fillIndex();
    fillHistory();
    open();

    QTest::keyClicks(searchEditor(), u"beta"_s);
    EXPECT_EQ(state().indexedFileFilter().searchText, u"beta"_s);
    waitUntilIdle();
    // The matches are beta-61 to beta-120, which is 60 files.
    EXPECT_EQ(countOnceCounted(u"60 条"_s), u"60 条"_s);
    auto* clear = part<QWidget>(u"clearSearchButton"_s);
    ASSERT_TRUE(clear->isVisible());
    // Pressed through accessibility and not with the mouse, which also proves that the button can
    // be reached by its spoken name.
    ASSERT_TRUE(AccessibilityProbe::press(probe().find(u"清除搜索文字"_s)));
    EXPECT_EQ(state().indexedFileFilter().searchText, QString());
    EXPECT_TRUE(searchEditor()->text().isEmpty());
    EXPECT_FALSE(clear->isVisible());

    struct Choice
    {
        QString menu;
        QString entry;
        std::function<bool(const DownloadFileFilter&)> reached;
    };
    // The order matters, as the choices add up. After the last one the presence is unavailable,
    // the category is unset again and the order is oldest first, and the checks after the loop
    // rely on exactly that.
    const QList<Choice> indexChoices = {
        {u"presenceMenu"_s, u"全部文件"_s,
         [](const DownloadFileFilter& filter) { return filter.presence == DownloadFilePresenceFilter::all; }},
        {u"presenceMenu"_s, u"已移出或删除"_s,
         [](const DownloadFileFilter& filter) { return filter.presence == DownloadFilePresenceFilter::unavailable; }},
        {u"indexCategoryMenu"_s, u"图片"_s,
         [](const DownloadFileFilter& filter) { return filter.category == HistoryFileCategory::image; }},
        {u"indexCategoryMenu"_s, u"全部类型"_s,
         [](const DownloadFileFilter& filter) { return !filter.category.has_value(); }},
        {u"sortMenu"_s, u"最早修改"_s,
         [](const DownloadFileFilter& filter) {
             return filter.modificationSortOrder == DownloadFileModificationSortOrder::oldestFirst;
         }},
    };
    for (const Choice& choice : indexChoices) {
        SCOPED_TRACE((choice.menu + u' ' + choice.entry).toStdString());
        chooseFromMenu(choice.menu, choice.entry);
        // Evaluated before the wait, so a choice that reached the filter only once loading was
        // done would fail here.
        EXPECT_TRUE(choice.reached(state().indexedFileFilter()));
        waitUntilIdle();
    }
    EXPECT_EQ(part<FilterMenuButton>(u"sortMenu"_s)->text(), u"最早修改"_s);
    EXPECT_TRUE(probe().hasElement(u"修改时间排序：最早修改"_s));
    EXPECT_EQ(part<FilterMenuButton>(u"presenceMenu"_s)->text(), u"已移出或删除"_s);
    auto* reset = part<QPushButton>(u"indexResetButton"_s);
    ASSERT_TRUE(reset->isVisible());
    // Only the presence still differs from its default as a filter, so resetting it is enough to
    // hide the button, although the changed sort order stays.
    reset->click();
    EXPECT_EQ(state().indexedFileFilter().presence, DownloadFilePresenceFilter::current);
    EXPECT_EQ(state().indexedFileFilter().modificationSortOrder, DownloadFileModificationSortOrder::oldestFirst)
        << "clearing keeps the order";
    EXPECT_FALSE(reset->isVisible()) << "the order alone is no filter";
    waitUntilIdle();
    // With the oldest first, the file with the smallest number leads, which also shows that the
    // kept order is used by the query after the reset.
    EXPECT_EQ(files()->file(0).fileName, u"alpha-1.pdf"_s);

    part<SegmentedPicker>(u"scopePicker"_s)->choose(1);
    waitUntilIdle();
    QTest::keyClicks(searchEditor(), u"record-7"_s);
    EXPECT_EQ(state().historyFilter().searchText, u"record-7"_s);
    EXPECT_EQ(state().indexedFileFilter().searchText, QString()) << "the search goes to the scope shown";
    waitUntilIdle();
    part<SegmentedPicker>(u"outcomePicker"_s)->choose(2);
    EXPECT_EQ(state().historyFilter().outcome, HistoryOutcomeFilter::failed);
    chooseFromMenu(u"historyCategoryMenu"_s, u"文档"_s);
    EXPECT_EQ(state().historyFilter().category, HistoryFileCategory::document);
    waitUntilIdle();
    // The text matches record-7 and record-70. Number 7 succeeded because 7 % 10 is not 0, so the
    // failed outcome leaves record-70 alone, and the document category removes nothing as all the
    // records have it.
    EXPECT_EQ(countOnceCounted(u"1 条"_s), u"1 条"_s) << "record-70 is the one failure whose name starts with record-7";
    EXPECT_EQ(part<FilterMenuButton>(u"historyCategoryMenu"_s)->text(), u"文档"_s);
}

// Follows three pages of 50, 50 and 20 rows through the model's signals: a next page has to be an
// insertion at the end, while a new query has to be a reset.
TEST_F(RecentActivityViewTest, ThePageIsFetchedWhenTheLastCardComesIntoViewAndRowsAreInserted)
{
    fillIndex();
    open();
    // A fixed size keeps the 50 cards taller than the viewport. If all of them fitted, the last
    // card would be in view at once and the next page would load before the checks below.
    m_view->resize(RecentActivityView::viewWidth, RecentActivityView::idealHeight);
    LibraryCardList* list = m_view->fileList();
    ASSERT_EQ(files()->rowCount(), 50);
    // The spies are in place before events are processed, so a page fetched too early by the
    // resize would be caught.
    QSignalSpy inserted(files(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(files(), &QAbstractItemModel::modelReset);
    QCoreApplication::processEvents();
    EXPECT_EQ(files()->rowCount(), 50) << "the last card is not in view yet";
    EXPECT_TRUE(inserted.isEmpty());

    // Scrolled until the last card shows, but not to the end of the list.
    QScrollBar* bar = list->verticalScrollBar();
    const QRect last = list->visualRect(files()->index(49));
    // Puts the top of row 49 twenty pixels above the viewport's lower edge. With the bar at 0, a
    // card top of 4900 and a height of 600, the bar moves to 4320 and the card top then sits at
    // 580.
    bar->setValue(bar->value() + last.top() - list->viewport()->height() + 20);
    // Below the maximum, so the fetch that follows is due to the last card being visible and not
    // to the bar reaching its end.
    ASSERT_LT(bar->value(), bar->maximum());
    const int position = bar->value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return files()->rowCount() == 100; }, 10000));
    // One signal for the whole page, covering rows 50 to 99. Argument 0 is the parent index, so
    // first and last are arguments 1 and 2.
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted.front().at(1).toInt(), 50);
    EXPECT_EQ(inserted.front().at(2).toInt(), 99);
    EXPECT_TRUE(reset.isEmpty()) << "an appended page never resets the list";
    EXPECT_EQ(bar->value(), position) << "the list keeps its place";
    // Row r holds number 120 - r, so the first row of the second page is 70. A page that
    // overlapped or skipped rows would show another name.
    EXPECT_EQ(files()->file(50).fileName, u"beta-70.pdf"_s);

    list->scrollToBottom();
    ASSERT_TRUE(QTest::qWaitFor([&] { return files()->rowCount() == indexRows; }, 10000));
    waitUntilIdle();
    // Gives a mistaken further fetch time to start and deliver rows; without the pause the next
    // check could pass too early.
    QTest::qWait(50);
    EXPECT_EQ(files()->rowCount(), indexRows) << "no page after the last";
    EXPECT_EQ(inserted.size(), 2);
    EXPECT_TRUE(reset.isEmpty());
    // QList shares its data between copies and duplicates it when a shared list is changed. A
    // detached list has one holder, so appending a page does not first copy the rows already
    // loaded.
    EXPECT_TRUE(state().indexedFiles().isDetached()) << "nothing holds a copy that a next page would have to detach";

    // A new query replaces the rows.
    chooseFromMenu(u"sortMenu"_s, u"最早修改"_s);
    waitUntilIdle();
    // Exactly one reset: the earlier checks showed none while paging, so this one belongs to the
    // new query.
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(files()->file(0).fileName, u"alpha-1.pdf"_s);
}

// Guards the step in which the model compares new rows with those it shows. Taking matches at a
// few sampled rows as proof of an unchanged list would append one row to the old five and leave
// qx-b and qx-d in place.
TEST_F(RecentActivityViewTest, ANewQueryWhoseRowsMatchTheShownOnesHereAndThereShowsOnlyItsOwnRows)
{
    // Both searches find qxqy-a, qxqy-c and qxqy-e as their rows 0, 2 and 4 (the first, middle and
    // last of the five "qx" finds) with other files between them; "qy" finds one more.
    QList<DownloadFileSnapshot> snapshots;
    int age = 0;
    // Each name gets a time one second older than the one before, so the default newest-first
    // order shows the files in the order written here.
    for (const QString& name :
         {u"qxqy-a"_s, u"qx-b"_s, u"qy-b"_s, u"qxqy-c"_s, u"qx-d"_s, u"qy-d"_s, u"qxqy-e"_s, u"qy-f"_s})
        snapshots.append(test::indexSnapshot(name + u".pdf"_s, 1'765'000'000 - ++age));
    reconcileIndex(snapshots);
    open();
    // Created after opening, so it starts from the unfiltered rows and has to learn about both
    // searches through signals alone.
    SignalledRows told(files(), m_view.get());
    QTest::keyClicks(searchEditor(), u"qx"_s);
    waitUntilIdle();
    const QStringList qx{u"qxqy-a.pdf"_s, u"qx-b.pdf"_s, u"qxqy-c.pdf"_s, u"qx-d.pdf"_s, u"qxqy-e.pdf"_s};
    ASSERT_EQ(told.names(), qx);

    // With the old text selected, the first key replaces it, so the view goes from one search to
    // the next without an empty search between them.
    searchEditor()->selectAll();
    QTest::keyClicks(searchEditor(), u"qy"_s);
    waitUntilIdle();
    const QStringList qy{u"qxqy-a.pdf"_s, u"qy-b.pdf"_s,   u"qxqy-c.pdf"_s,
                         u"qy-d.pdf"_s,   u"qxqy-e.pdf"_s, u"qy-f.pdf"_s};
    // Stops the test on a wrong size, which keeps qy.at(row) within its range in the loop.
    ASSERT_EQ(files()->rowCount(), qy.size());
    for (int row = 0; row < files()->rowCount(); ++row)
        EXPECT_EQ(files()->file(row).fileName, qy.at(row)) << "row " << row;
    // The loop above checks what the model holds and this checks what it announced. A model with
    // correct data but a missing dataChanged passes the first and fails here.
    EXPECT_EQ(told.names(), qy) << "the rows between the matching ones were told about too";
}

// Does not use open(), because that waits for the first page, and this test needs the unfiltered
// query still under way when the typing starts.
TEST_F(RecentActivityViewTest, APageOfAnOlderQueryIsNeverShown)
{
    fillIndex();
    library().showRecentActivity(); // the unfiltered first page is on its way…
    m_view = std::make_unique<RecentActivityView>(controller());
    m_view->show();
    QList<QStringList> shown;
    // Copies all rows at each reset or insertion, so wrong rows that were on show only briefly are
    // still found after the final result has replaced them.
    const auto record = [&] {
        QStringList names;
        for (int row = 0; row < files()->rowCount(); ++row)
            names.append(files()->file(row).fileName);
        shown.append(names);
    };
    QObject::connect(files(), &QAbstractItemModel::modelReset, m_view.get(), record);
    QObject::connect(files(), &QAbstractItemModel::rowsInserted, m_view.get(), record);
    QTest::keyClicks(searchEditor(), u"alpha-1"_s); // …when the typing begins
    waitUntilIdle();

    // Without any recorded rows the loops below would pass while checking nothing.
    ASSERT_FALSE(shown.isEmpty());
    for (const QStringList& names : shown)
        for (const QString& name : names) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_TRUE(name.startsWith(u"alpha-1"_s));
        }
    EXPECT_EQ(files()->rowCount(), 11) << "alpha-1 and alpha-10 … alpha-19";
}

// Begins with an empty index and history and follows the message through its cases: nothing there,
// nothing matching and a read error, first for files and then for records.
TEST_F(RecentActivityViewTest, EmptyAndErrorStatesSayWhyAndOfferTheWayBack)
{
    open();
    LibraryQueryMessage* message = m_view->resultMessage();
    auto* clearFilters = message->resetButton();
    EXPECT_EQ(m_view->currentResults(), message);
    EXPECT_EQ(message->title(), u"没有可查询的文件"_s);
    EXPECT_EQ(message->message(), u"授权后，Quorvel 会在后台建立下载目录的只读文件索引。"_s);
    EXPECT_FALSE(clearFilters->isVisible());

    QTest::keyClicks(searchEditor(), u"   "_s);
    waitUntilIdle();
    EXPECT_EQ(message->title(), u"没有可查询的文件"_s) << "white space is no search of the index";
    EXPECT_FALSE(part<QPushButton>(u"indexResetButton"_s)->isVisible());
    // The three spaces are still in the search field, so the button pressed below has both a
    // filter and a text to clear.
    chooseFromMenu(u"presenceMenu"_s, u"已移出或删除"_s);
    waitUntilIdle();
    EXPECT_EQ(message->title(), u"没有匹配文件"_s);
    EXPECT_EQ(message->message(), u"没有符合当前搜索和筛选条件的文件。"_s);
    ASSERT_TRUE(clearFilters->isVisible());
    clearFilters->click();
    EXPECT_EQ(state().indexedFileFilter().presence, DownloadFilePresenceFilter::current);
    EXPECT_EQ(state().indexedFileFilter().searchText, QString());
    waitUntilIdle();

    fillIndex();
    // The files were written straight to the store behind the open view, so the query has to start
    // again to pick them up.
    library().indexedFileQuery().reset();
    waitUntilIdle();
    EXPECT_EQ(m_view->currentResults(), m_view->fileList());
    state().setDownloadsIndexErrorMessage(u"磁盘无法读取。"_s);
    EXPECT_EQ(m_view->currentResults(), message) << "the error wins over the rows loaded";
    EXPECT_EQ(message->title(), u"无法读取下载文件索引"_s);
    EXPECT_EQ(message->message(), u"磁盘无法读取。"_s);
    EXPECT_FALSE(clearFilters->isVisible());

    // The index error is still set, but the records scope reports on its own data, so its empty
    // message appears and not the disk error.
    part<SegmentedPicker>(u"scopePicker"_s)->choose(1);
    waitUntilIdle();
    EXPECT_EQ(message->title(), u"还没有整理记录"_s);
    EXPECT_EQ(message->message(), u"文件整理成功或失败后，记录会永久保存在这台 Mac 上。"_s);
    EXPECT_FALSE(clearFilters->isVisible());
    EXPECT_FALSE(part<FilterMenuButton>(u"exportMenu"_s)->isEnabled()) << "nothing to export";
    QTest::keyClicks(searchEditor(), u" "_s);
    waitUntilIdle();
    EXPECT_EQ(message->title(), u"还没有整理记录"_s);
    EXPECT_EQ(message->message(), u"没有符合当前搜索和筛选条件的记录。"_s) << "one space is a search of the history";
    ASSERT_TRUE(clearFilters->isVisible());
    clearFilters->click();
    // Compares the whole filter with a default one, so a field left over from the earlier input
    // would show up here.
    EXPECT_EQ(state().historyFilter(), HistoryFilter{});
    state().setHistoryErrorMessage(u"记录库已损坏。"_s);
    EXPECT_EQ(message->title(), u"无法读取整理记录"_s);
    EXPECT_EQ(message->message(), u"记录库已损坏。"_s);
}

// Exports the failed records only, to prove that the file follows the current query and not the
// whole history.
TEST_F(RecentActivityViewTest, TheExportMenuAsksWhereToSaveAndWritesTheMatchingRecords)
{
    fillHistory();
    open();
    part<SegmentedPicker>(u"scopePicker"_s)->choose(1);
    waitUntilIdle();
    part<SegmentedPicker>(u"outcomePicker"_s)->choose(2);
    waitUntilIdle();
    ASSERT_EQ(countOnceCounted(u"7 条"_s), u"7 条"_s);
    auto* exportMenu = part<FilterMenuButton>(u"exportMenu"_s);
    ASSERT_TRUE(exportMenu->isEnabled());
    EXPECT_EQ(exportMenu->accessibleDescription(), u"导出当前整理记录查询"_s);
    QStringList entries;
    for (QAction* action : exportMenu->entries()->actions())
        entries.append(action->text());
    EXPECT_EQ(entries, (QStringList{u"导出 CSV…"_s, u"导出 JSON…"_s}));

    const QString destination = m_environment.tree().path(u"failures.json"_s);
    // The answer has to be set before the entry is chosen, as choosing it is what asks for a
    // destination.
    m_environment.saveChooser.answer = destination;
    chooseFromMenu(u"exportMenu"_s, u"导出 JSON…"_s);
    // The export runs in the background, and its status message is the sign that the file can be
    // read. The 7 in it are the failures 10 to 70.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state().statusMessage() == u"已导出 7 条整理记录。"_s; }, 10000))
        << state().statusMessage().toStdString();
    ASSERT_EQ(m_environment.saveChooser.requests.size(), 1);
    EXPECT_EQ(m_environment.saveChooser.requests.front().title, u"导出整理记录"_s);
    EXPECT_EQ(m_environment.saveChooser.requests.front().mimeType, u"application/json"_s);
    QFile written(destination);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray content = written.readAll();
    EXPECT_TRUE(content.contains("record-70.pdf"));
    EXPECT_FALSE(content.contains("record-69.pdf")) << "only the failures the query matches";
    EXPECT_TRUE(probe().hasElement(u"状态：已导出 7 条整理记录。"_s));
}

// Adds real files on disk to the browser's fixture. One is deleted after it has been indexed,
// which gives the tests a card whose index entry still says present while the file is gone.
class RecentActivityCardTest : public RecentActivityViewTest
{
protected:
    // Two real files in the Downloads folder, indexed by a reconciliation; the companion installed.
    void SetUp() override
    {
        // The folder, the access flag and both files have to be in place before the
        // reconciliation, which is what puts the files into the index that the view then opens on.
        controller().context().downloadsPath = m_environment.downloads();
        state().setHasFolderAccess(true);
        m_kept = m_environment.tree().writeFile(u"Downloads/kept.txt"_s);
        m_gone = m_environment.tree().writeFile(u"Downloads/gone.txt"_s);
        ASSERT_TRUE(test::runVoidTask(library().reconcileDownloadsIndex()));
        installCompanion();
        today().refreshStowlyIntegrationStatus();
        ASSERT_TRUE(today().stowlyIntegrationAvailability().isReady());
        open();
        ASSERT_EQ(files()->rowCount(), 2);
        // Removed only after the rows are loaded, and no reconciliation follows, so the card stays
        // in the list. Deleting it earlier would leave no card to test.
        ASSERT_TRUE(QFile::remove(m_gone));
    }

    // What accessibility calls the card of a present file.
    [[nodiscard]] QString cardName(const QString& name) const
    {
        // The name has to be among the listed rows, because rowOf gives -1 for any other. The
        // presence part is fixed, so this also fits gone.txt, which the index has not yet seen
        // disappear.
        return name + u'，' + displayName(files()->file(rowOf(name)).fileCategory) + u"，当前存在"_s;
    }

    // Rows are looked up by name because the two files are written one right after the other, so
    // their order by modification time is nothing to rely on.
    [[nodiscard]] int rowOf(const QString& name) const
    {
        for (int row = 0; row < files()->rowCount(); ++row)
            if (files()->file(row).fileName == name)
                return row;
        return -1;
    }

    QString m_kept;
    QString m_gone;
};

// Both cards are present according to the index, so the disabled entry for gone.txt shows that the
// menu looks at the disk when it is built.
TEST_F(RecentActivityCardTest, TheContextMenuOffersTheCompanionOnlyForAFileThatIsStillThere)
{
    EXPECT_EQ(part<ThemedLabel>(u"queryHint"_s)->text(), u"双击在访达中显示；右键可添加到Stowly。"_s);
    for (const QString& name : {u"kept.txt"_s, u"gone.txt"_s}) {
        SCOPED_TRACE(name.toStdString());
        const std::unique_ptr<QMenu> menu = m_view->fileList()->makeContextMenu(rowOf(name));
        const QList<QAction*> actions = menu->actions();
        ASSERT_EQ(actions.size(), 3);
        EXPECT_EQ(actions[0]->text(), u"添加到Stowly"_s);
        EXPECT_EQ(actions[0]->isEnabled(), name == u"kept.txt"_s);
        EXPECT_TRUE(actions[1]->isSeparator());
        EXPECT_EQ(actions[2]->text(), u"在访达中显示"_s);
        EXPECT_TRUE(actions[2]->isEnabled());
    }

    // Without the companion the menu only reveals, and the hint names only the file manager.
    m_environment.tree().writeFile(u"data/applications/com.stowly.app.desktop"_s,
                                   "[Desktop Entry]\nType=Application\nHidden=true\n");
    // In the desktop entry format, Hidden=true means the application is to be treated as deleted,
    // so the refresh finds no companion even though an entry file exists. The new menu and hint
    // depend on this refresh.
    today().refreshStowlyIntegrationStatus();
    const std::unique_ptr<QMenu> menu = m_view->fileList()->makeContextMenu(rowOf(u"kept.txt"_s));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), u"在访达中显示"_s);
    EXPECT_EQ(part<ThemedLabel>(u"queryHint"_s)->text(), u"只读索引整个下载目录；暂停自动整理不会暂停索引。"_s);
}

// A card has to reach a screen reader as a single list item that carries its name, a hint and both
// actions, since it has no separate buttons to move to.
TEST_F(RecentActivityCardTest, ACardIsReadAsOneItemWithItsNamedActions)
{
    QAccessibleInterface* list = probe().find(u"下载文件查询结果列表"_s);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    ASSERT_EQ(list->childCount(), 2);

    QAccessibleInterface* kept = probe().find(cardName(u"kept.txt"_s));
    ASSERT_NE(kept, nullptr) << probe().names().join(u" | "_s).toStdString();
    EXPECT_EQ(kept->role(), QAccessible::ListItem);
    EXPECT_EQ(kept->parent(), list);
    EXPECT_EQ(AccessibilityProbe::hint(kept), u"双击或执行“在访达中显示”可打开文件位置"_s);
    EXPECT_EQ(AccessibilityProbe::actions(kept), (QStringList{u"在访达中显示"_s, u"添加到Stowly"_s}));
    // The model's accessible text and the name on the accessibility item must agree, so a change
    // to the wording in one place only is caught.
    EXPECT_EQ(files()->data(files()->index(rowOf(u"kept.txt"_s)), Qt::AccessibleTextRole).toString(),
              cardName(u"kept.txt"_s));

    ASSERT_TRUE(AccessibilityProbe::perform(kept, u"在访达中显示"_s));
    // Showing a file is not done within the action call, so the opened path is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_openedPaths.isEmpty(); }, 10000));
    EXPECT_TRUE(m_openedPaths.front().startsWith(m_environment.downloads())) << m_openedPaths.front().toStdString();

    // The companion's action on a file that went away says so on the status line.
    QAccessibleInterface* gone = probe().find(cardName(u"gone.txt"_s));
    ASSERT_NE(gone, nullptr);
    // The card offers the action because the index still lists the file; the check on disk happens
    // when the action runs and ends in the message below.
    ASSERT_TRUE(AccessibilityProbe::perform(gone, u"添加到Stowly"_s));
    EXPECT_EQ(state().statusMessage(), u"该下载记录对应的文件已移动、删除或被替换，无法添加到Stowly。"_s);
    EXPECT_TRUE(probe().hasElement(u"状态："_s + state().statusMessage()));
}

TEST_F(RecentActivityCardTest, DoubleClickingACardShowsItInTheFileManager)
{
    LibraryCardList* list = m_view->fileList();
    const QRect card = list->visualRect(files()->index(rowOf(u"kept.txt"_s)));
    // Clicks go to the viewport because visualRect gives viewport coordinates and an item view
    // takes its mouse input there. The single click comes first, as in a real double click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, card.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, card.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_openedPaths.isEmpty(); }, 10000));
    EXPECT_TRUE(m_openedPaths.front().startsWith(m_environment.downloads()));
}

// A real filing taken back from its card: the menu offers it only on a successful filing, and the
// outcome shows on the status line. Undo records are found through the kind filter.
TEST_F(RecentActivityViewTest, ARecordsMenuTakesASuccessfulFilingBackAndTheKindFilterFindsTheUndo)
{
    controller().context().downloadsPath = m_environment.downloads();
    state().setHasFolderAccess(true);
    // The file is created in the dated folder, where the filing is supposed to have put it, while
    // the original path stays free for the undo to move it back to.
    const QString filed = m_environment.tree().writeFile(u"Downloads/Day 2026-12-18/plan.pdf"_s, "plan");
    const QString original = m_environment.downloads() + u"/plan.pdf"_s;
    const OperationRecord filing(QUuid::createUuid(), u"plan.pdf"_s, original, filed, QDateTime::currentDateTimeUtc(),
                                 true, std::nullopt, std::nullopt, HistoryOperationTrigger::automaticDownload,
                                 HistoryOperationKind::fileMove);
    // Ties the record to the identity of the file on disk, so the file has to exist before the
    // entry is made. Its record id must be the filing's own for the undo to be found from that
    // card.
    const FilingUndoEntry entry{filing.id, FileSystemIdentity::identifier(filed, false, true).value(),
                                QUuid::createUuid(), false};
    const OperationRecord failed = operation(1, false);
    ASSERT_TRUE(controller()
                    .context()
                    .historyStore
                    ->write([filing, entry, failed](HistoryStore& store) {
                        return store.settleFilingIntents({failed, filing}, {}, {entry});
                    })
                    .result()
                    .has_value());
    // Set before opening, so the view starts on the records and its scope picker need not be used.
    library().setLibraryQueryScope(LibraryQueryScope::operations);
    open();
    const auto rowOf = [this](const QString& name) {
        for (int row = 0; row < records()->rowCount(); ++row)
            if (records()->record(row).fileName == name)
                return row;
        return -1;
    };
    ASSERT_EQ(records()->rowCount(), 2);

    const std::unique_ptr<QMenu> failedMenu = m_view->recordList()->makeContextMenu(rowOf(failed.fileName));
    ASSERT_EQ(failedMenu->actions().size(), 3);
    EXPECT_EQ(failedMenu->actions()[2]->text(), u"撤销整理"_s);
    // The entry stays in the menu of a failed record but is disabled, as nothing was moved that
    // could be taken back.
    EXPECT_FALSE(failedMenu->actions()[2]->isEnabled());

    const std::unique_ptr<QMenu> menu = m_view->recordList()->makeContextMenu(rowOf(u"plan.pdf"_s));
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions()[0]->text(), u"在访达中显示"_s);
    EXPECT_TRUE(menu->actions()[1]->isSeparator());
    QAction* undo = menu->actions()[2];
    EXPECT_EQ(undo->text(), u"撤销整理"_s);
    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(original); }, 10000));
    EXPECT_FALSE(QFile::exists(filed));
    // Waited for separately, because the file can be back in its old place before the status line
    // says so.
    EXPECT_TRUE(QTest::qWaitFor([&] { return state().statusMessage() == u"已撤销整理：“plan.pdf”已放回原处。"_s; }));

    chooseFromMenu(u"historyKindMenu"_s, u"撤销整理"_s);
    waitUntilIdle();
    ASSERT_EQ(records()->rowCount(), 1);
    EXPECT_EQ(records()->record(0).operationKind, HistoryOperationKind::undoFiling);
    // The undo is a move in the other direction, so its destination is the path the filing started
    // from.
    EXPECT_EQ(records()->record(0).destinationPath, original);
    chooseFromMenu(u"historyKindMenu"_s, u"全部操作"_s);
    waitUntilIdle();
    // The filing, the failed record and the new undo record: taking a filing back adds to the
    // history and does not remove the filing.
    EXPECT_EQ(records()->rowCount(), 3);
}

// Uses a whole panel in place of m_view, so the opening and closing go through the panel's own
// handling of the state.
TEST_F(RecentActivityViewTest, ThePanelOpensTheBrowserFromItsRowAndDropsItWhenClosed)
{
    PanelView panel(controller(), m_updater);
    panel.show();
    QAccessibleInterface* row = AccessibilityProbe(&panel).find(u"文件查询"_s);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->state().disabled);
    ASSERT_TRUE(AccessibilityProbe::press(row));
    EXPECT_TRUE(state().isShowingRecentActivity());
    ASSERT_NE(panel.recentActivityView(), nullptr);
    EXPECT_EQ(panel.currentScreen(), static_cast<QWidget*>(panel.recentActivityView()));
    EXPECT_FALSE(panel.menuBarView()->isVisible());
    EXPECT_EQ(panel.recentActivityView()->width(), RecentActivityView::viewWidth);

    QAccessibleInterface* back = AccessibilityProbe(&panel).find(u"返回主面板"_s);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(AccessibilityProbe::hint(back), u"关闭文件查询"_s);
    ASSERT_TRUE(AccessibilityProbe::press(back));
    EXPECT_FALSE(state().isShowingRecentActivity());
    // The browser is dropped and not merely hidden, so a pointer to it must not be kept across
    // closing; the panel gives null until it is opened again.
    EXPECT_EQ(panel.recentActivityView(), nullptr);
    EXPECT_EQ(panel.currentScreen(), static_cast<QWidget*>(panel.menuBarView()));
    EXPECT_TRUE(panel.menuBarView()->isVisible());
}

} // namespace
} // namespace quorvel
