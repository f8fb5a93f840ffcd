/*
 * Shows folders and items by asking the file manager first and, if it reports failure, awaiting
 * the ordinary open. Both open() and reveal() follow that path, and the ordinary open is xdg-open
 * unless the constructor was given another. placementFor() stands apart: it computes a window
 * frame from the screen list and opens nothing. The coroutines use members after they resume, so
 * the presenter must outlive its unfinished tasks.
 */
#include "services/FinderFolderPresenter.h"

#include "services/FreedesktopFileManager.h"
#include "services/QuorvelDisplayIdentity.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>

#include <QCoroProcess>

#include <algorithm>

namespace quorvel {

namespace {

// xdg-open hands the folder to a handler and exits; one that takes longer runs the handler itself.
constexpr std::chrono::seconds xdgOpenWait{5};

} // namespace

// Empty arguments are replaced here, so the other methods call all three members without testing
// them.
FinderFolderPresenter::FinderFolderPresenter(std::shared_ptr<FreedesktopFileManager> fileManager,
                                             OrdinaryOpen ordinaryOpen, ScreenList screens)
    : m_fileManager(fileManager ? std::move(fileManager) : std::make_shared<FreedesktopFileManager>()),
      m_ordinaryOpen(ordinaryOpen ? std::move(ordinaryOpen) : OrdinaryOpen(&FinderFolderPresenter::openWithXdgOpen)),
      m_screens(screens ? std::move(screens) : ScreenList(&FinderFolderPresenter::applicationScreens))
{
}

FinderFolderPresenter::~FinderFolderPresenter() = default;

QCoro::Task<FinderFolderPresenter::Result> FinderFolderPresenter::open(QString folder,
                                                                       std::optional<QString> targetDisplayID)
{
    auto opening = openOrdinarily(folder);
    // No window can be placed from here, so a requested display is not a reason to say more.
    static_cast<void>(targetDisplayID);
    co_return co_await opening ? Result::opened : Result::failed;
}

QCoro::Task<bool> FinderFolderPresenter::reveal(QString item)
{
    auto showing = m_fileManager->showItems(QStringList(item));
    if (co_await showing)
        co_return true;
    // If the item cannot be selected, its parent is opened: for /a/b.txt that is /a.
    co_return co_await m_ordinaryOpen(QFileInfo(item).absolutePath());
}

QCoro::Task<bool> FinderFolderPresenter::openOrdinarily(QString folder)
{
    auto showing = m_fileManager->showFolders(QStringList(folder));
    if (co_await showing)
        co_return true;
    co_return co_await m_ordinaryOpen(folder);
}

std::optional<FinderWindowPlacement> FinderFolderPresenter::placementFor(const QString& targetDisplayID) const
{
    const QList<Screen> screens = m_screens();
    const auto target = std::find_if(screens.begin(), screens.end(),
                                     [&](const Screen& screen) { return screen.identifier == targetDisplayID; });
    if (target == screens.end())
        return std::nullopt;
    const auto atOrigin = std::find_if(screens.begin(), screens.end(),
                                       [](const Screen& screen) { return screen.geometry.topLeft() == QPointF(0, 0); });
    // A target was found, so the list is not empty and constFirst() has an element.
    const Screen& primary = atOrigin != screens.end() ? *atOrigin : screens.constFirst();
    return FinderWindowPlacement::centeredOnScreen(target->availableGeometry, primary.geometry);
}

QList<FinderFolderPresenter::Screen> FinderFolderPresenter::applicationScreens()
{
    QList<Screen> screens;
    // Without a QGuiApplication there are no screens to ask for, and placementFor() then finds no
    // match.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return screens;
    const QList<QScreen*> current = QGuiApplication::screens();
    for (const QScreen* screen : current) {
        // A screen without an identifier stays in the list with an empty one, because it may still
        // be the primary screen that placements are measured from.
        screens.append(Screen{QuorvelDisplayIdentity::identifier(screen).value_or(QString()), screen->geometry(),
                              screen->availableGeometry()});
    }
    return screens;
}

QCoro::Task<bool> FinderFolderPresenter::openWithXdgOpen(QString path)
{
    // Owned by itself: a handler xdg-open runs in the foreground may outlive the wait below.
    auto* process = new QProcess();
    // Discards output that nothing here reads, so that QProcess does not collect it.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(QStringLiteral("xdg-open"), {path});
    // Fails here when xdg-open cannot be started, for example because it is not installed.
    if (!process->waitForStarted()) {
        process->deleteLater();
        co_return false;
    }
    if (!co_await qCoro(process).waitForFinished(xdgOpenWait)) {
        // Destroying a running QProcess kills its program, so deletion waits until the handler
        // ends by itself.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        co_return true;
    }
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    const bool succeeded = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    process->deleteLater();
    co_return succeeded;
}

} // namespace quorvel
