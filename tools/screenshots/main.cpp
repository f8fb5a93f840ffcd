#include "ScreenshotTour.h"

#include "app/QuorvelApp.h"
#include "app/RuntimeFolder.h"
#include "controller/QuorvelController.h"
#include "platform/QuorvelTranslations.h"
#include "services/UpdateFeedAddress.h"

#include <QApplication>
#include <QSettings>
#include <QStyleFactory>
#include <QTextStream>

using namespace quorvel;

namespace {

QString languageTag(QuorvelTranslations::Language language)
{
    switch (language) {
    case QuorvelTranslations::Language::english:
        return QStringLiteral("en");
    case QuorvelTranslations::Language::chinese:
        return QStringLiteral("zh_CN");
    case QuorvelTranslations::Language::asWritten:
        break;
    }
    return QStringLiteral("as-written");
}

} // namespace

// Usage: quorvel_screenshots OUTPUT_FOLDER. Runs the real application in the current HOME, which
// must be a throwaway one (the Makefile makes it), on whatever display Qt finds (Xvfb there).
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("tessmark"));
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The desktop's language, as the program picks it; the pictures' names say which it was.
    const QuorvelTranslations translations;
    QTextStream err(stderr);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2) {
        err << "usage: quorvel_screenshots OUTPUT_FOLDER\n";
        return 2;
    }
    QDir output(arguments.at(1));
    if (!output.mkpath(QStringLiteral("."))) {
        err << "quorvel_screenshots: cannot create " << output.path() << '\n';
        return 1;
    }
    auto runtime = RuntimeFolder::forCurrentUser();
    if (!runtime) {
        err << "quorvel_screenshots: " << runtime.error() << '\n';
        return 1;
    }

    // A feed address, so updates can be checked and the offer's buttons are live; automatic checks
    // stay off, so nothing is fetched from it.
    if (!qEnvironmentVariableIsSet(UpdateFeedAddress::environmentVariable))
        qputenv(UpdateFeedAddress::environmentVariable, "http://127.0.0.1:9/appcast.xml");

    QSettings preferences(QSettings::IniFormat, QSettings::UserScope, QApplication::organizationName(),
                          QApplication::applicationName());
    QuorvelApp shell(std::move(*runtime),
                     [&preferences](FolderChooser& folders, SaveFileChooser& saveFiles) {
                         QuorvelControllerDependencies dependencies;
                         dependencies.preferences = &preferences;
                         dependencies.folderChooser = &folders;
                         dependencies.saveFileChooser = &saveFiles;
                         // Nothing leaves the throwaway home: no file manager is asked to open anything.
                         dependencies.openFolder = [](const QString&) {};
                         return std::make_unique<QuorvelController>(std::move(dependencies));
                     },
                     {.windowed = true, .trayAvailable = false});
    if (auto started = shell.start(); !started) {
        err << "quorvel_screenshots: " << started.error() << '\n';
        return 1;
    }
    ScreenshotTour tour(shell, output, languageTag(translations.language()));
    const bool complete = tour.run();
    shell.stop();
    return complete ? 0 : 1;
}
