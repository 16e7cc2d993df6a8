// ticket_picture PLUGIN.4SP OUT.png: draws the ticket of a plug-in as the preview would for stop 5
// "市役所前" of route 12, ticket 7, on 05-12-2024 at 08:15:30, with the second company (the first
// when there is only one), and writes it at the design's own size.
#include "companion/Plugin.h"
#include "platform/Fonts.h"
#include "platform/SafeWrite.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: ticket_picture PLUGIN.4SP OUT.png\n");
        return 2;
    }
    // Drawing needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    platform::installFontSubstitutions();

    const QString in = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    QString error;
    const auto plugin = ticketplugin::loadPlugin(in, &error);
    if (!plugin) {
        std::fprintf(stderr, "ticket_picture: %s is not a ticket plug-in: %s\n", argv[1], qPrintable(error));
        return 1;
    }
    ticketplugin::TicketInputs stop;
    stop.stopName = QStringLiteral("市役所前");
    stop.dateText = QStringLiteral("05-12-2024");
    stop.timeText = QStringLiteral("08:15:30");
    stop.routeNumber = 12;
    stop.ticketNumber = 7;
    stop.stopIndex = 5;
    stop.companyIndex = 1;
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    if (!ticketplugin::renderTicket(*plugin, stop).save(&png, "PNG")) {
        std::fprintf(stderr, "ticket_picture: cannot encode the picture\n");
        return 1;
    }
    const platform::WriteStatus written = platform::writeDocument(out, png.data(), {in});
    if (!written.ok()) {
        std::fprintf(stderr, "ticket_picture: cannot write %s: %s\n", argv[2],
                     qPrintable(platform::describeWriteError(written)));
        return 1;
    }
    return 0;
}
