// demo_settings FILE: writes a settings file that selects the demo's sounds, the names without the
// "次は" prefix and a sample ticket plug-in, with the control panel at the bottom-right corner of this
// screen. Paths are relative: the board runs inside build/demo, where the sounds and plug-ins lie.
#include "platform/Units.h"
#include "settingsfile/mdlIniIoEx.h"

#include <QDate>
#include <QGuiApplication>
#include <QScreen>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo_settings FILE\n");
        return 2;
    }
    // Without a display there is no screen to place the windows on; the offscreen one will do.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    mdlIniIoEx::SettingsRecords r;
    r.soundInfo.SndKeitou = QStringLiteral("sounds/chime_route.wav");
    r.soundInfo.SndReset = QStringLiteral("sounds/click.wav");
    r.soundInfo.StepSndAlways = -1;
    r.soundInfo.StepSndByColumn = 0;
    r.soundInfo.StepSnd = QStringLiteral("sounds/chime_step.wav");
    // Announcements: the sound by the file's flag, played to its end before speech starts.
    r.soundInfo.TapeSndAlways = 0;
    r.soundInfo.TapeSndByFlag = -1;
    r.soundInfo.TapeSnd1 = QStringLiteral("sounds/chime_route.wav");
    r.soundInfo.TapeSnd2 = QStringLiteral("sounds/chime_step.wav");
    r.soundInfo.TapeSnd3 = QStringLiteral("sounds/melody.mid");
    // "「次は」表示なし": the board's own picture carries the "次は" sign left of the display. The
    // prefix colour stays amber for whoever switches it on.
    r.chimeiInfo.TsugiwaModeIndex = 0;
    r.chimeiInfo.ChimeiForeColor = 0x0080C0FF;
    r.chimeiInfo.TsugiwaColorValue = 0x0080C0FF;
    r.chimeiInfo.ChimeiBackColor = 0x00202020;
    r.seirikenInfo.UseSeiriPrev = 1;
    r.seirikenInfo.SeiriPlgFile = QStringLiteral("plugins/Minimal.4SP");
    r.seirikenInfo.FixedDate = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
    // A long name scrolls at a comfortable speed with a short pause between passes.
    r.ctrlDataInfo.ScrollSpeedValue = 200;
    r.ctrlDataInfo.ScrollWaitValue = 1000;

    // The board at the top-left corner, the control panel (353 × 173 inside a dialog frame)
    // at the bottom-right, as a first start without settings places them.
    r.formInfo = {};
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect whole = screen->geometry();
        const int outerWidth = 353 + 2 * 3;
        const int outerHeight = 173 + 3 + 28;
        r.ctrlDataInfo.CtlLeft =
            static_cast<qint32>(platform::pixelsToTwips(std::max(0, whole.x() + whole.width() - outerWidth)));
        r.ctrlDataInfo.CtlTop = static_cast<qint32>(
            platform::pixelsToTwips(std::max(0, whole.y() + whole.height() - outerHeight)));
    }
    try {
        mdlIniIoEx::saveRecordsFile(QString::fromLocal8Bit(argv[1]), r);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "demo_settings: %s\n", e.what());
        return 1;
    }
    return 0;
}
