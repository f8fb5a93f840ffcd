#include "services/FinderFolderPresenter.h"

#include "services/FreedesktopFileManager.h"
#include "services/QuorvelDisplayIdentity.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>

#include <algorithm>

namespace quorvel {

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
    const bool shown = co_await opening;
    if (!shown)
        co_return Result::failed;
    co_return targetDisplayID ? Result::openedUnplaced : Result::opened;
}

QCoro::Task<bool> FinderFolderPresenter::reveal(QString item)
{
    auto showing = m_fileManager->showItems(QStringList(item));
    if (co_await showing)
        co_return true;
    co_return m_ordinaryOpen(QFileInfo(item).absolutePath());
}

QCoro::Task<bool> FinderFolderPresenter::openOrdinarily(QString folder)
{
    auto showing = m_fileManager->showFolders(QStringList(folder));
    if (co_await showing)
        co_return true;
    co_return m_ordinaryOpen(folder);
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
    const Screen& primary = atOrigin != screens.end() ? *atOrigin : screens.constFirst();
    return FinderWindowPlacement::centeredOnScreen(target->availableGeometry, primary.geometry);
}

QList<FinderFolderPresenter::Screen> FinderFolderPresenter::applicationScreens()
{
    QList<Screen> screens;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return screens;
    const QList<QScreen*> current = QGuiApplication::screens();
    for (const QScreen* screen : current) {
        screens.append(Screen{QuorvelDisplayIdentity::identifier(screen).value_or(QString()), screen->geometry(),
                              screen->availableGeometry()});
    }
    return screens;
}

bool FinderFolderPresenter::openWithXdgOpen(const QString& path)
{
    return QProcess::startDetached(QStringLiteral("xdg-open"), {path});
}

} // namespace quorvel
