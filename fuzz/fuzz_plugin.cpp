// Feeds arbitrary bytes to the plug-in reader; whatever it accepts is filled in and drawn.

#include "FuzzSupport.h"

#include "companion/Plugin.h"
#include "platform/Fonts.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdint>

using fuzzsupport::require;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Must come before the application is built, since Qt picks its platform plug-in then.
    fuzzsupport::useOffscreenPlatform();
    fuzzsupport::quietOffscreenNotices();
    // QGuiApplication keeps references to argc and argv, so both are static to outlive this
    // function; only the program name is passed, which keeps the fuzzer's own flags from Qt.
    static int appArgc = 1;
    static char *appArgv[] = {(*argv)[0], nullptr};
    (void)argc;
    static QGuiApplication app(appArgc, appArgv);
    platform::installFontSubstitutions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = fuzzsupport::bytesOf(data, size);
    const auto plugin = ticketplugin::parsePlugin(bytes);
    if (!plugin)
        return 0;
    const PlgInfo &info = plugin->info;
    require(info.PrevWidth >= 1 && info.PrevWidth <= ticketplugin::kMaxPictureSide);
    require(info.PrevHeight >= 1 && info.PrevHeight <= ticketplugin::kMaxPictureSide);
    require(plugin->elements.size() <= size_t(ticketplugin::kMaxElements));
    require(info.CorpCount == plugin->companies.size());

    ticketplugin::TicketInputs in;
    in.stopName = QStringLiteral("市役所前");
    in.dateText = QStringLiteral("05-12-2024");
    in.timeText = QStringLiteral("08:15:30");
    // Covers ordinary, negative and too large numbers: 99999 wraps to ticketNumber -31073 in 16
    // bits, with stopIndex 99 and companyIndex -1, while -1 gives stopIndex -1.
    for (const qint32 route : {12, -1, 1011, 99999}) {
        in.routeNumber = route;
        in.ticketNumber = static_cast<qint16>(route);
        in.stopIndex = static_cast<qint16>(route % 300);
        in.companyIndex = static_cast<qint16>(route % 3 - 1);
        for (const auto &r : ticketplugin::resolveTicket(*plugin, in))
            require(r.text.size() <= ticketplugin::kMaxDrawnChars + 2);
    }
    // Drawing is clipped to the picture; a small one keeps the runs fast.
    static QImage image(160, 160, QImage::Format_RGB32);
    // The image is shared by all inputs, so the last drawing is wiped first.
    image.fill(Qt::white);
    QPainter painter(&image);
    // Here in still holds the loop's last values, so the ticket is drawn for route 99999.
    ticketplugin::drawTicket(*plugin, painter, in);
    return 0;
}
