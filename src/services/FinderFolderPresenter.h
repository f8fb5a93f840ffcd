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
// open (xdg-open) when no file manager answers. Neither can place a window on a display, so a
// requested display changes nothing: the folder is simply opened.
class FinderFolderPresenter
{
public:
    enum class Result {
        opened, // shown the ordinary way
        failed, // nothing could show the folder
    };

    // A screen as Qt reports it (origin at the virtual desktop's top-left, y downwards).
    struct Screen
    {
        QString identifier;
        QRectF geometry;
        QRectF availableGeometry;
    };

    // Whether the folder or file at `path` was shown.
    using OrdinaryOpen = std::function<QCoro::Task<bool>(QString path)>;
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
    // Counts only when xdg-open exits with 0; one still running after a while (a handler that stays
    // in the foreground) has shown the folder.
    [[nodiscard]] static QCoro::Task<bool> openWithXdgOpen(QString path);

private:
    QCoro::Task<bool> openOrdinarily(QString folder);

    std::shared_ptr<FreedesktopFileManager> m_fileManager;
    OrdinaryOpen m_ordinaryOpen;
    ScreenList m_screens;
};

} // namespace quorvel
