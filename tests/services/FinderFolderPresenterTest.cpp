/*
 * Checks where a folder window is placed and which way a folder gets opened. The placement tests
 * are plain arithmetic on screen rectangles. The bus tests run the presenter against a fake file
 * manager on a private bus and a recording opener, to show when the second takes over from the
 * first. The last test runs real scripts named xdg-open from a temporary PATH.
 */
#include "services/FinderFolderPresenter.h"
#include "services/FinderWindowPlacement.h"
#include "services/FreedesktopFileManager.h"

#include "support/FakeFileManager.h"
#include "support/PrivateSessionBus.h"
#include "support/TaskRunner.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;
using Result = FinderFolderPresenter::Result;

TEST(FinderWindowPlacement, CentresAtMostAThousandBySevenHundredInsideTheMargins)
{
    struct Row
    {
        const char* name;
        // The y axis of visible grows upward, while the frame's y counts down from the primary
        // screen's top. In the first row the visible top is 900 - 875 = 25 down; half of the spare
        // 875 - 700 = 175 is 87.5, and 112.5 rounds to 113.
        QRectF visible;
        QRectF primary;
        std::optional<QRectF> frame;
    };
    const QRectF primary(0, 0, 1440, 900);
    const QList<Row> rows{
        // Margins 48 and 48: 1344 × 779 available, capped at 1000 × 700; centred.
        {"large display", QRectF(0, 0, 1440, 875), primary, QRectF(220, 113, 1000, 700)},
        // Margins 48 and 48: 904 × 504 fit as they are.
        {"small display", QRectF(0, 0, 1000, 600), QRectF(0, 0, 1000, 600), QRectF(48, 48, 904, 504)},
        // Margins 8 % (24 and 20): 252 × 210 at a quarter of the way.
        {"tiny display", QRectF(0, 0, 300, 250), QRectF(0, 0, 300, 250), QRectF(24, 20, 252, 210)},
        {"too narrow", QRectF(0, 0, 239, 800), primary, std::nullopt},
        {"too low", QRectF(0, 0, 800, 199), primary, std::nullopt},
        {"just large enough", QRectF(0, 0, 240, 200), QRectF(0, 0, 240, 200), QRectF(19, 16, 202, 168)},
        // Below the primary screen: the top edge lies past the primary screen's height.
        {"display below", QRectF(0, -1080, 1920, 1080), primary, QRectF(460, 1090, 1000, 700)},
        // Halves round away from zero: the left edge 48.5 becomes 49.
        {"odd sizes", QRectF(0.5, 0, 1001, 601), QRectF(0, 0, 1001, 601), QRectF(49, 48, 905, 505)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto placement = FinderWindowPlacement::centered(row.visible, row.primary);
        // Both sides must agree before either optional is dereferenced; a mismatch ends the test
        // at that row.
        ASSERT_EQ(placement.has_value(), row.frame.has_value());
        if (placement) {
            EXPECT_EQ(placement->frame, *row.frame);
        }
    }
}

TEST(FinderWindowPlacement, QtGeometryMapsToTheSameWindow)
{
    // A screen right of the primary one and a screen below it, in Qt's downward coordinates.
    const QRectF primary(0, 0, 1440, 900);
    EXPECT_EQ(FinderWindowPlacement::centeredOnScreen(QRectF(0, 25, 1440, 875), primary)->frame,
              QRectF(220, 113, 1000, 700));
    // Here y already grows downward: x is 1440 + (1920 - 1000) / 2 = 1900 and y is (1080 - 700) /
    // 2 = 190, although this screen is taller than the primary one.
    EXPECT_EQ(FinderWindowPlacement::centeredOnScreen(QRectF(1440, 0, 1920, 1080), primary)->frame,
              QRectF(1900, 190, 1000, 700));
    EXPECT_EQ(FinderWindowPlacement::centeredOnScreen(QRectF(0, 900, 1920, 1080), primary)->frame,
              QRectF(460, 1090, 1000, 700));
}

TEST(FinderFolderPresenter, PlacementUsesTheMatchingScreenAndThePrimaryAtTheOrigin)
{
    const QList<FinderFolderPresenter::Screen> screens{
        {u"RIGHT"_s, QRectF(1440, 0, 1920, 1080), QRectF(1440, 0, 1920, 1080)},
        {u"MAIN"_s, QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875)},
        {u"SMALL"_s, QRectF(0, 900, 200, 200), QRectF(0, 900, 200, 200)},
    };
    // Placement needs only the screen list, so the bus address may lead nowhere and the opener is
    // not reached.
    const FinderFolderPresenter presenter(
        std::make_shared<FreedesktopFileManager>(u"unix:path=/nonexistent"_s),
        [](QString) -> QCoro::Task<bool> { co_return true; }, [&] { return screens; });
    // The third rectangle of MAIN decides: 25 + 87.5 rounds to 113, where the full 900 high screen
    // would give 100.
    EXPECT_EQ(presenter.placementFor(u"MAIN"_s)->frame, QRectF(220, 113, 1000, 700));
    EXPECT_EQ(presenter.placementFor(u"RIGHT"_s)->frame, QRectF(1900, 190, 1000, 700));
    // SMALL is found but, at 200 wide, lies under the 240 that the table above still accepts.
    // UNPLUGGED matches no screen. Both end without a placement.
    EXPECT_FALSE(presenter.placementFor(u"SMALL"_s).has_value());
    EXPECT_FALSE(presenter.placementFor(u"UNPLUGGED"_s).has_value());
}

// Members are built in declaration order: the bus must come first because the fake file manager
// and the presenter take its address, and it is destroyed last, after both have let go of it.
class FinderFolderPresenterBusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_bus.isValid()) << m_bus.errorString().toStdString();
        ASSERT_TRUE(m_fileManager.isServing());
    }

    Result open(const QString& folder, std::optional<QString> display)
    {
        // A task that yields no value reads as failed, so it cannot pass for an opened folder.
        return test::runTask(m_presenter.open(folder, std::move(display))).value_or(Result::failed);
    }

    test::PrivateSessionBus m_bus;
    test::FakeFileManager m_fileManager{m_bus.address()};
    QStringList m_ordinaryOpens;
    bool m_ordinaryOpenWorks = true;
    // The opener is a coroutine and takes its path by value, so the text lives in the coroutine's
    // own frame. It reads m_ordinaryOpenWorks when it runs, which lets a test change the outcome
    // between calls. The empty screen list means that no display name can match.
    FinderFolderPresenter m_presenter{std::make_shared<FreedesktopFileManager>(m_bus.address()),
                                      [this](QString path) -> QCoro::Task<bool> {
                                          m_ordinaryOpens.append(path);
                                          co_return m_ordinaryOpenWorks;
                                      },
                                      [] { return QList<FinderFolderPresenter::Screen>{}; }};
};

TEST_F(FinderFolderPresenterBusTest, FoldersAndItemsGoToTheFileManager)
{
    const QString folder = u"/home/u/Downloads/Day 2026-12-15"_s;
    EXPECT_EQ(open(folder, std::nullopt), Result::opened);
    EXPECT_EQ(open(folder, u"DP-1"_s), Result::opened) << "a display that cannot be honoured changes nothing";
    EXPECT_EQ(test::runTask(m_presenter.reveal(folder + u"/a \"b\" $c.pdf"_s)), true);

    // Paths travel as encoded file URIs: a space becomes %20 and a double quote %22, while the
    // dollar sign stays as it is.
    const QString folderUri = u"file:///home/u/Downloads/Day%202026-12-15"_s;
    const QList<test::FakeFileManager::Call> expected{
        {u"ShowFolders"_s, {folderUri}},
        {u"ShowFolders"_s, {folderUri}},
        {u"ShowItems"_s, {folderUri + u"/a%20%22b%22%20$c.pdf"_s}},
    };
    EXPECT_EQ(m_fileManager.calls(), expected);
    EXPECT_TRUE(m_ordinaryOpens.isEmpty());
}

TEST_F(FinderFolderPresenterBusTest, ARefusingFileManagerFallsBackToTheOrdinaryOpen)
{
    m_fileManager.failCalls();
    const QString folder = u"/home/u/Downloads/Day 2026-12-15"_s;
    EXPECT_EQ(open(folder, std::nullopt), Result::opened);
    EXPECT_EQ(test::runTask(m_presenter.reveal(folder + u"/file.txt"_s)), true);
    // The first entry comes from open, the second from reveal, which was given folder/file.txt.
    EXPECT_EQ(m_ordinaryOpens, (QStringList{folder, folder})) << "a reveal falls back to the enclosing folder";

    // With both ways closed the failure has to reach the caller, whether or not a display was
    // named.
    m_ordinaryOpenWorks = false;
    EXPECT_EQ(open(folder, std::nullopt), Result::failed);
    EXPECT_EQ(open(folder, u"DP-1"_s), Result::failed);
    EXPECT_EQ(test::runTask(m_presenter.reveal(folder + u"/file.txt"_s)), false);
}

TEST(FinderFolderPresenterWithoutBus, WithoutAFileManagerTheOrdinaryOpenIsUsed)
{
    QStringList opened;
    // Nothing can connect to this address, so unlike the refusing file manager above there is no
    // one to ask. Both calls must land in opened, with the path unchanged.
    FinderFolderPresenter presenter(std::make_shared<FreedesktopFileManager>(u"unix:path=/nonexistent/bus"_s),
                                    [&](QString path) -> QCoro::Task<bool> {
                                        opened.append(path);
                                        co_return true;
                                    });
    EXPECT_EQ(test::runTask(presenter.open(u"/d"_s, std::nullopt)), Result::opened);
    EXPECT_EQ(test::runTask(presenter.open(u"/d"_s, u"DP-1"_s)), Result::opened);
    EXPECT_EQ(opened, (QStringList{u"/d"_s, u"/d"_s}));
}

// xdg-open itself, found on PATH: a program that says it failed did not show the folder.
TEST(FinderFolderPresenterXdgOpen, CountsOnlyWhenXdgOpenSucceeds)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QByteArray savedPath = qgetenv("PATH");
    // The guard also runs when an ASSERT leaves the test early, so later tests in this process get
    // their PATH back.
    const auto restore = qScopeGuard([&] { qputenv("PATH", savedPath); });
    // PATH is replaced, not extended: an xdg-open installed on the machine must not answer for the
    // "not installed" row.
    qputenv("PATH", QFile::encodeName(bin.path()));
    const QString received = bin.filePath(u"received"_s);

    struct Row
    {
        const char* name;
        std::optional<QByteArray> script; // none: no xdg-open at all
        bool shown;
    };
    // In the "killed" row $$ is the shell's own process id, so the script ends by a signal and has
    // no exit code of its own.
    const QList<Row> rows{
        {"exits with 0", QByteArray("exit 0"), true},
        {"no handler for the folder", QByteArray("exit 3"), false},
        {"killed", QByteArray("kill -9 $$"), false},
        {"not installed", std::nullopt, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Leftovers would falsify the next row: an old script would stand in for a missing one,
        // and an old received file would hide that the program never ran.
        QFile::remove(bin.filePath(u"xdg-open"_s));
        QFile::remove(received);
        if (row.script) {
            QFile program(bin.filePath(u"xdg-open"_s));
            ASSERT_TRUE(program.open(QIODevice::WriteOnly));
            // The argument is written before the row's own command, so it is kept even when the
            // script kills itself. printf '%s' adds no newline, which lets the check below compare
            // exactly.
            program.write("#!/bin/sh\nprintf '%s' \"$1\" > '" + QFile::encodeName(received) + "'\n" + *row.script +
                          "\n");
            // Linux refuses to execute a file that is still open for writing, so the script is
            // closed before it is run.
            program.close();
            ASSERT_TRUE(program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        EXPECT_EQ(test::runTask(FinderFolderPresenter::openWithXdgOpen(u"/home/u/Day 2026-12-17"_s)), row.shown);
        if (row.script) {
            QFile argument(received);
            ASSERT_TRUE(argument.open(QIODevice::ReadOnly));
            // The space in the path shows that the folder arrives as one argument, neither split
            // nor quoted.
            EXPECT_EQ(argument.readAll(), "/home/u/Day 2026-12-17");
        }
    }
}

} // namespace
} // namespace quorvel
