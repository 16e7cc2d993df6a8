// Feeds arbitrary bytes to the settings file as a running board reads it: the file is written
// where the board looks for it, loaded into a live board on the offscreen platform (fare cells,
// stop name, options dialog, control panel, display panel), and the display panel is drawn.

#include "FuzzSupport.h"

#include "control/Board.h"
#include "control/SettingsIo.h"
#include "panel/Form1.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Time.h"
#include "settings/Records.h"
#include "settings/mdlIniIoEx.h"
#include "FakeClock.h"
#include "MessageBoxRecorder.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include <cstdint>
#include <memory>

using fuzzsupport::require;

namespace {

struct Live {
    platform::FakeClock clock;
    platform::MessageBoxRecorder messages;
    Board board;
};

Live *g_live = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    (void)argc;
    fuzzsupport::useOffscreenPlatform();
    fuzzsupport::quietOffscreenNotices();
    static int appArgc = 1;
    static char *appArgv[] = {(*argv)[0], nullptr};
    static QApplication app(appArgc, appArgv);
    Board::prepareApplication(app);
    // The settings file lives beside the program: here, in the scratch folder. Relative paths the
    // settings name resolve there too.
    const QString folder = fuzzsupport::scratchFolder();
    platform::setProgramPathOverride(folder + QStringLiteral("/miratos"));
    require(QDir::setCurrent(folder));
    static Live live;
    // The board starts with its defaults; every input is then loaded into the same board.
    live.board.LoadSettings = nullptr;
    live.board.start();
    g_live = &live;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzzsupport::writeFile(mdlIniIoEx::settingsPath(), fuzzsupport::bytesOf(data, size));
    mdlIniIoEx::resetRecords();
    g_live->messages.clear();
    mdlIniIoEx::LoadSettings(g_live->board);
    // A damaged file is told once, and only as the settings failure message.
    const auto &shown = g_live->messages.entries();
    require(shown.size() <= 1);
    if (!shown.isEmpty())
        require(shown.first().text.startsWith(QStringLiteral("エラー Code:")));

    const QPixmap picture = g_live->board.panel().grab();
    require(!picture.isNull());
    return 0;
}
