#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("tessmark"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));

    QTextStream out(stdout);
    out << "Quorvel " << QCoreApplication::applicationVersion() << '\n'
        << "Quorvel will watch your Downloads folder, wait until each download is final and file it into a\n"
        << "folder for the day it arrived (\"Day YYYY-MM-DD\", later \"Month …\" and \"Year …\").\n"
        << "The tray icon, panel and headless command line arrive with the controller.\n";
    return 0;
}
