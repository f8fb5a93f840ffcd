#pragma once

#include "services/FinderWindowPlacement.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class FreedesktopFileManager;

// Shows folders and items in the desktop's file manager (FileManager1), falling back to the ordinary
// open (xdg-open) when no file manager answers. FileManager1 cannot place windows, so a requested
// display is reported as opened without placement.
class FinderFolderPresenter
{
public:
    enum class Result {
        placed,         // shown in a new window on the requested display
        opened,         // no display requested; shown the ordinary way
        openedUnplaced, // a display was requested but the window could not be placed there
        failed,         // nothing could show the folder
    };

    // A screen as Qt reports it (origin at the virtual desktop's top-left, y downwards).
    struct Screen
    {
        QString identifier;
        QRectF geometry;
        QRectF availableGeometry;
    };

    using OrdinaryOpen = std::function<bool(const QString& path)>;
    using ScreenList = std::function<QList<Screen>()>;

    // Absent arguments take the session bus, xdg-open and the application's screens.
    explicit FinderFolderPresenter(std::shared_ptr<FreedesktopFileManager> fileManager = nullptr,
                                   OrdinaryOpen ordinaryOpen = {}, ScreenList screens = {});
    ~FinderFolderPresenter();

    QCoro::Task<Result> open(QString folder, std::optional<QString> targetDisplayID);
    // Shows the item selected in its folder; failing that, opens the folder that holds it.
    QCoro::Task<bool> reveal(QString item);

    // The window a placing file manager would get on the display: the first screen with that
    // identifier, relative to the primary screen (the one at the origin, else the first). None when no
    // screen matches or the screen is too small.
    [[nodiscard]] std::optional<FinderWindowPlacement> placementFor(const QString& targetDisplayID) const;

    [[nodiscard]] static QList<Screen> applicationScreens();
    [[nodiscard]] static bool openWithXdgOpen(const QString& path);

private:
    QCoro::Task<bool> openOrdinarily(QString folder);

    std::shared_ptr<FreedesktopFileManager> m_fileManager;
    OrdinaryOpen m_ordinaryOpen;
    ScreenList m_screens;
};

} // namespace quorvel
