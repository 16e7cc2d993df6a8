// render_icons [--raw] SVG FOLDER NAME SIZE...: renders the SVG icon at each size into
// FOLDER/<size>x<size>/apps/NAME.png (hicolor theme layout), through Qt's SVG image plug-in. With
// --raw it writes NAME.argb32 instead: the pixels as they lie in an ARGB32 image (not
// premultiplied, the form the window system takes), row after row, which the program hands on
// without decoding or converting anything.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

#include <cstdio>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool raw = args.size() > 1 && args[1] == QLatin1String("--raw");
    if (raw)
        args.removeAt(1);
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: render_icons [--raw] SVG FOLDER NAME SIZE...\n");
        return 2;
    }
    for (int i = 4; i < args.size(); ++i) {
        bool ok = false;
        const int size = args[i].toInt(&ok);
        if (!ok || size < 1 || size > 1024) {
            std::fprintf(stderr, "render_icons: bad size %s\n", qPrintable(args[i]));
            return 2;
        }
        QImageReader reader(args[1], "svg");
        reader.setScaledSize(QSize(size, size));
        const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull() || image.size() != QSize(size, size)) {
            std::fprintf(stderr, "render_icons: %s: %s\n", qPrintable(args[1]),
                         qPrintable(reader.errorString()));
            return 1;
        }
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(args[2]).arg(size);
        const QString out =
            folder + QLatin1Char('/') + args[3] + (raw ? QStringLiteral(".argb32") : QStringLiteral(".png"));
        bool written = QDir().mkpath(folder);
        if (written && raw) {
            QFile file(out);
            written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                      file.write(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()) ==
                          image.sizeInBytes();
        } else if (written) {
            written = image.save(out, "PNG");
        }
        if (!written) {
            std::fprintf(stderr, "render_icons: cannot write %s\n", qPrintable(out));
            return 1;
        }
    }
    return 0;
}
