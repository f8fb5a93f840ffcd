/*
 * Holds ControllerState's Qt properties, their notify signals and its JSON form to one another.
 * One test walks the meta-object and compares names, signals and JSON keys with a fixed list. The
 * other takes table rows and runs each against a fresh environment and controller, which the
 * fixture holds so that the row's lambdas can reach them. In a row the preparation runs first,
 * then a spy is attached, then the change is made, so signals from the preparation don't count.
 */
#include "ControllerTestEnvironment.h"

#include "controller/ControllerContext.h"
#include "controller/ControllerState.h"
#include "controller/HistoryQuery.h"
#include "controller/IndexedFileQuery.h"
#include "controller/LibraryQueries.h"
#include "controller/TodayDownloads.h"
#include "records/HistoryStore.h"
#include "support/TaskRunner.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

using test::ControllerTestEnvironment;
using test::runVoidTask;

// Every published property, in the order the views read them.
const QStringList publishedProperties{
    u"isPaused"_s,
    u"hasFolderAccess"_s,
    u"folderDisplayName"_s,
    u"todayFiles"_s,
    u"recentOperations"_s,
    u"historyOperations"_s,
    u"historyFilter"_s,
    u"historyTotalCount"_s,
    u"totalOperationCount"_s,
    u"isLoadingHistory"_s,
    u"historyErrorMessage"_s,
    u"libraryQueryScope"_s,
    u"indexedFiles"_s,
    u"indexedFileFilter"_s,
    u"indexedFileQueryCount"_s,
    u"indexedFileCount"_s,
    u"isLoadingIndexedFiles"_s,
    u"isReconcilingDownloadsIndex"_s,
    u"downloadsIndexErrorMessage"_s,
    u"launchAtLogin"_s,
    u"notificationsEnabled"_s,
    u"delayedOrganizationEnabled"_s,
    u"organizeExtractedFoldersEnabled"_s,
    u"statusMessage"_s,
    u"isShowingRecentActivity"_s,
    u"isShowingSettings"_s,
    u"stowlyIntegrationAvailability"_s,
};

// Builds a record without touching the disk: "x.pdf" gives a move from /d/x.pdf to /d/day/x.pdf. A
// failed record carries the message "denied", a successful one carries none.
OperationRecord filedRecord(const QString& name, bool succeeded)
{
    return OperationRecord(QUuid::createUuid(), name, u"/d/"_s + name, u"/d/day/"_s + name,
                           QDateTime::currentDateTimeUtc(), succeeded,
                           succeeded ? std::nullopt : std::optional(u"denied"_s), HistoryFileCategory::document,
                           HistoryOperationTrigger::automaticDownload, HistoryOperationKind::fileMove);
}

// The declaration order of the properties is part of what is checked, so a property added to
// ControllerState needs an entry at the same position in the list above.
TEST(PublishedStateTest, EveryPropertyIsPublishedInOrderWithASignalAndInTheJson)
{
    ControllerState state;
    const QMetaObject* meta = state.metaObject();
    QStringList names;
    // Starting at propertyOffset leaves out what QObject itself declares, such as objectName.
    for (int index = meta->propertyOffset(); index < meta->propertyCount(); ++index) {
        const QMetaProperty property = meta->property(index);
        names.append(QString::fromLatin1(property.name()));
        EXPECT_TRUE(property.hasNotifySignal()) << property.name();
        // The signal's name is derived from the property's: isPaused must be announced by
        // isPausedChanged. A property without a signal yields an empty name here and fails this
        // check too.
        EXPECT_EQ(QString::fromLatin1(property.notifySignal().name()), names.last() + u"Changed"_s);
    }
    EXPECT_EQ(names, publishedProperties);
    // Both lists are sorted before comparing, because a JSON object does not keep the declaration
    // order; here just the set of keys matters.
    QStringList jsonKeys = state.toJson().keys();
    QStringList expectedKeys = publishedProperties;
    jsonKeys.sort();
    expectedKeys.sort();
    EXPECT_EQ(jsonKeys, expectedKeys);
}

// One row per property a concern maintains: the change goes through the controller's own path, the
// property's signal must fire (at least twice for a flag that is raised and lowered again), and
// `status --json` must show the new value.
class PublishedStateChangeTest : public ::testing::Test
{
public:
    // An empty prepare is skipped. The predicate in expected receives the property's JSON value,
    // which may be a summary such as a count rather than the full content.
    struct Row
    {
        QString property;
        std::function<void(PublishedStateChangeTest&)> prepare;
        std::function<void(PublishedStateChangeTest&)> change;
        std::function<bool(const QJsonValue&)> expected;
        int notifications = 1;
    };

    // A failed ASSERT inside prepare or change leaves that lambda alone, not this method, so the
    // row goes on and its later checks report as well.
    void run(const Row& row)
    {
        SCOPED_TRACE(row.property.toStdString());
        m_environment = std::make_unique<ControllerTestEnvironment>();
        m_controller = m_environment->makeController();
        if (row.prepare)
            row.prepare(*this);
        const QMetaObject* meta = state().metaObject();
        // An unknown name gives index -1 and with it an invalid property, which the next line
        // catches before the spy would need its signal.
        const QMetaProperty property = meta->property(meta->indexOfProperty(row.property.toLatin1().constData()));
        ASSERT_TRUE(property.isValid());
        QSignalSpy notified(&state(), property.notifySignal());
        row.change(*this);
        // Reads the state anew at each call, so the wait sees the current value and the failure
        // text shows the last one.
        const auto printed = [&] { return state().toJson().value(row.property); };
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return notified.count() >= row.notifications && row.expected(printed()); }, 5000))
            << "notified " << notified.count() << " times; printed "
            << QJsonDocument(QJsonObject{{row.property, printed()}}).toJson(QJsonDocument::Compact).toStdString();
        // The controller goes first, while the environment that made it still exists.
        m_controller.reset();
        m_environment.reset();
    }

    ControllerState& state() { return m_controller->context().state; }
    LibraryQueries& library() { return m_controller->library(); }
    TodayDownloads& today() { return m_controller->today(); }
    ControllerTestEnvironment& environment() { return *m_environment; }

    // Returns once the first reconciliation is complete, so a spy attached afterwards does not
    // count its signals and the index already knows the files written before the call.
    void authorize()
    {
        ASSERT_TRUE(runVoidTask(m_controller->authorizeDownloadsFolder(m_environment->downloads())));
        ASSERT_TRUE(state().hasFolderAccess());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return m_controller->library().reconciler().completedReconciliationCount() > 0; }, 5000));
    }

    // Records with an even number succeed: a count of 3 gives file-0.pdf and file-2.pdf as
    // successes and file-1.pdf as a failure.
    void addHistory(int count)
    {
        QList<OperationRecord> records;
        for (int i = 0; i < count; ++i)
            records.append(filedRecord(u"file-%1.pdf"_s.arg(i), i % 2 == 0));
        // The callable owns its copy of the list. Waiting on the returned future makes sure that
        // the records are stored before the row's change asks for them.
        auto appending = m_controller->context().historyStore->write(
            [records](HistoryStore& store) { return store.append(records); });
        appending.waitForFinished();
        ASSERT_TRUE(appending.result().has_value());
    }

    // Makes the next history read fail, which is how the historyErrorMessage row gets its message.
    // The wait ensures that the store is closed before that read begins.
    void closeHistory()
    {
        auto closing = m_controller->context().historyStore->write([](HistoryStore& store) { store.close(); });
        closing.waitForFinished();
    }

    // Members are destroyed in reverse order, so a controller still held when the fixture ends
    // goes before its environment. Keep this declaration order.
    std::unique_ptr<ControllerTestEnvironment> m_environment;
    std::unique_ptr<QuorvelController> m_controller;
    test::TemporaryTree m_systemData;
};

TEST_F(PublishedStateChangeTest, EveryChangeOfAConcernNotifiesAndIsPrinted)
{
    // The expected value is captured by copy because the predicate is called long after this
    // helper has returned.
    const auto equals = [](QJsonValue expected) {
        return [expected](const QJsonValue& value) { return value == expected; };
    };
    // Compares one member of a printed object. A missing member reads as undefined and so does not
    // equal the expected value.
    const auto field = [](QString name, QJsonValue expected) {
        return [name, expected](const QJsonValue& value) { return value.toObject().value(name) == expected; };
    };
    const auto showBrowser = [](PublishedStateChangeTest& test) { test.library().showRecentActivity(); };
    // The files must exist before the authorisation, as the reconciliation that it waits for is
    // what puts them in the index.
    const auto twoDownloadsAuthorized = [](PublishedStateChangeTest& test) {
        test.environment().tree().writeFile(u"Downloads/a.pdf"_s);
        test.environment().tree().writeFile(u"Downloads/b.pdf"_s);
        test.authorize();
    };
    // The lists historyOperations and indexedFiles are printed as their sizes, hence equals(3)
    // after three records and equals(2) after two files. The loading flags end at false, a value
    // that proves nothing alone, so those rows also ask for two notifications: one for raising the
    // flag and one for lowering it.
    const QList<Row> rows{
        {u"todayFiles"_s,
         [](PublishedStateChangeTest& test) {
             test.authorize();
             // The path is dereferenced unchecked, which relies on the authorisation one line
             // above.
             const QString folder = *test.today().todayFolderPath();
             ASSERT_TRUE(QDir().mkpath(folder));
             QFile file(folder + u"/report.pdf"_s);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         [](PublishedStateChangeTest& test) { test.today().refreshTodayFilesNow(); },
         [](const QJsonValue& value) {
             const QJsonArray files = value.toArray();
             if (files.size() != 1)
                 return false;
             const QJsonObject file = files.at(0).toObject();
             return file.value(u"name"_s) == u"report.pdf"_s &&
                    file.value(u"path"_s).toString().endsWith(u"/report.pdf"_s) &&
                    file.value(u"isFolder"_s) == QJsonValue(false) && file.value(u"completedAt"_s).isString();
         }},
        {u"historyOperations"_s, [](PublishedStateChangeTest& test) { test.addHistory(3); }, showBrowser, equals(3)},
        {u"historyFilter"_s,
         {},
         [](PublishedStateChangeTest& test) {
             test.library().historyQuery()->setOutcome(HistoryOutcomeFilter::failed);
         },
         field(u"outcome"_s, rawValue(HistoryOutcomeFilter::failed))},
        {u"historyFilter"_s,
         {},
         [](PublishedStateChangeTest& test) { test.library().historyQuery()->updateSearchText(u"beta"_s); },
         field(u"searchText"_s, u"beta"_s)},
        {u"isLoadingHistory"_s, [](PublishedStateChangeTest& test) { test.addHistory(1); }, showBrowser, equals(false),
         2},
        {u"historyErrorMessage"_s, [](PublishedStateChangeTest& test) { test.closeHistory(); }, showBrowser,
         [](const QJsonValue& value) { return value.isString() && !value.toString().isEmpty(); }},
        {u"libraryQueryScope"_s,
         {},
         [](PublishedStateChangeTest& test) { test.library().setLibraryQueryScope(LibraryQueryScope::operations); },
         equals(u"operations"_s)},
        {u"indexedFiles"_s, twoDownloadsAuthorized, showBrowser, equals(2)},
        {u"indexedFileFilter"_s,
         {},
         [](PublishedStateChangeTest& test) {
             test.library().indexedFileQuery().setPresence(DownloadFilePresenceFilter::all);
         },
         field(u"presence"_s, rawValue(DownloadFilePresenceFilter::all))},
        {u"indexedFileQueryCount"_s, twoDownloadsAuthorized, showBrowser, equals(2)},
        {u"isLoadingIndexedFiles"_s, twoDownloadsAuthorized, showBrowser, equals(false), 2},
        {u"isReconcilingDownloadsIndex"_s,
         {},
         [](PublishedStateChangeTest& test) {
             // Calls the controller directly instead of authorize(), since the reconciliation
             // itself is the change under test and the row's own wait follows it.
             ASSERT_TRUE(runVoidTask(test.m_controller->authorizeDownloadsFolder(test.environment().downloads())));
         },
         equals(false),
         2},
        {u"stowlyIntegrationAvailability"_s,
         [](PublishedStateChangeTest& test) {
             // Points the system data folders at an empty tree, so applications installed on the
             // machine running the test cannot decide the result.
             qputenv("XDG_DATA_DIRS", QFile::encodeName(test.m_systemData.root()));
             test.environment().tree().writeFile(u"data/applications/com.stowly.app.desktop"_s,
                                                 "[Desktop Entry]\nType=Application\nExec=true %F\n"
                                                 "X-StowlyExternalFileImportVersion=1\n");
         },
         [](PublishedStateChangeTest& test) { test.today().refreshStowlyIntegrationStatus(); },
         field(u"kind"_s, u"ready"_s)},
    };
    for (const Row& row : rows)
        run(row);
}

} // namespace
} // namespace quorvel
