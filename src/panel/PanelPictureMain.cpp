// Paints the built-in panel picture as the program would and writes its pixels to the file named
// by the first argument: 548 x 285 pixels, row after row, each as a 32-bit 0xFFRRGGBB value in the
// machine's byte order. The build ships the file, so a start paints nothing.

#include "panel/PanelPicture.h"
#include "platform/Fonts.h"
#include "platform/SafeWrite.h"

#include <QApplication>
#include <QByteArray>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: panel_picture OUTPUT\n");
        return 2;
    }
    QApplication app(argc, argv);
    platform::installFontSubstitutions();
    const QImage picture = panelpicture::paintBuiltInPicture(1.0).convertToFormat(QImage::Format_RGB32);
    const QByteArray bytes(reinterpret_cast<const char *>(picture.constBits()), picture.sizeInBytes());
    const platform::WriteStatus status = platform::writeDocument(QString::fromLocal8Bit(argv[1]), bytes);
    if (!status.ok()) {
        std::fprintf(stderr, "panel_picture: cannot write %s (%s)\n", argv[1],
                     qPrintable(platform::writeFailureDescription(status)));
        return 1;
    }
    return 0;
}
