#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QPalette>
#include <QString>

#include <functional>

class QWidget;

namespace quorvel {

class QuorvelApp;

// Walks the desktop application through its screens and writes one PNG per screen and palette.
class ScreenshotTour
{
    Q_DECLARE_TR_FUNCTIONS(ScreenshotTour)

public:
    // `language` names the pictures' language in their file names.
    ScreenshotTour(QuorvelApp& app, QDir output, QString language);

    // Every screen in both palettes; false when one of them could not be reached.
    [[nodiscard]] bool run();

    [[nodiscard]] static QPalette lightPalette();
    [[nodiscard]] static QPalette darkPalette();

private:
    bool capture(const QString& name, const std::function<QWidget*()>& window);
    bool captureInPalette(const QString& name, QWidget* window, const QPalette& palette, const QString& variant);
    bool waitFor(const std::function<bool()>& condition, const QString& what);
    bool authorize();
    bool fileTodaysDownloads();
    bool showSettingsTab(const QString& title);
    bool captureUpdateOffer();
    // The activity browser in both scopes: with results, with nothing matching, and failing.
    bool captureRecentActivity();
    bool waitForLibraryQueries();
    // The context menu of a filing's card in the browser, drawn over the panel where it opens.
    bool captureRecordMenu(const QString& fileName);
    [[nodiscard]] QWidget* panel() const;

    QuorvelApp& m_app;
    QDir m_output;
    QString m_language;
};

} // namespace quorvel
