// quorvel_icon_renderer SVG PNG SIZE: draws the SVG as a SIZE×SIZE PNG through Qt's SVG image plugin.
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTextStream>

namespace {

int fail(const QString& message)
{
    QTextStream(stderr) << "quorvel_icon_renderer: " << message << '\n';
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    const QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4)
        return fail(QStringLiteral("usage: quorvel_icon_renderer SVG PNG SIZE"));
    bool isNumber = false;
    const int size = arguments.at(3).toInt(&isNumber);
    if (!isNumber || size < 1 || size > 4096)
        return fail(QStringLiteral("size '%1' is not a number of pixels from 1 to 4096").arg(arguments.at(3)));

    QImageReader reader(arguments.at(1), "svg");
    // Scaling while reading draws the vectors at the final size instead of shrinking a bitmap.
    reader.setScaledSize(QSize(size, size));
    const QImage image = reader.read();
    if (image.isNull())
        return fail(QStringLiteral("cannot draw %1: %2").arg(arguments.at(1), reader.errorString()));

    QImageWriter writer(arguments.at(2), "png");
    if (!writer.write(image.convertToFormat(QImage::Format_ARGB32)))
        return fail(QStringLiteral("cannot write %1: %2").arg(arguments.at(2), writer.errorString()));
    return 0;
}
