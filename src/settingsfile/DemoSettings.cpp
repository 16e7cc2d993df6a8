#include "settingsfile/DemoSettings.h"

#include "platform/Files.h"
#include "platform/Units.h"

#include <QDate>

#include <algorithm>

namespace mdlIniIoEx {

SettingsRecords demoRecords(const QString &dataFolder, const QRect &screen)
{
    const QString base = platform::withSeparator(dataFolder);
    auto in = [&base](const char *name) { return base + QString::fromUtf8(name); };

    SettingsRecords r;
    r.folderInfo.FareDataFolder = dataFolder;
    r.folderInfo.TapeDataFolder = dataFolder;
    r.soundInfo.SndKeitou = in("sounds/chime_route.wav");
    r.soundInfo.SndReset = in("sounds/click.wav");
    r.soundInfo.StepSndAlways = -1;
    r.soundInfo.StepSndByColumn = 0;
    r.soundInfo.StepSnd = in("sounds/chime_step.wav");
    // Announcements: the sound by the file's flag, played to its end before speech starts.
    r.soundInfo.TapeSndAlways = 0;
    r.soundInfo.TapeSndByFlag = -1;
    r.soundInfo.TapeSnd1 = in("sounds/chime_route.wav");
    r.soundInfo.TapeSnd2 = in("sounds/chime_step.wav");
    r.soundInfo.TapeSnd3 = in("sounds/melody.mid");
    // "「次は」表示なし": the board's own picture carries the "次は" sign left of the display. The
    // prefix colour stays amber for whoever switches it on.
    r.chimeiInfo.TsugiwaModeIndex = 0;
    r.chimeiInfo.ChimeiForeColor = 0x0080C0FF;
    r.chimeiInfo.TsugiwaColorValue = 0x0080C0FF;
    r.chimeiInfo.ChimeiBackColor = 0x00202020;
    r.seirikenInfo.UseSeiriPrev = 1;
    r.seirikenInfo.SeiriPlgFile = in("plugins/Minimal.4SP");
    r.seirikenInfo.FixedDate = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
    // A long name scrolls at a comfortable speed with a short pause between passes.
    r.ctrlDataInfo.ScrollSpeedValue = 200;
    r.ctrlDataInfo.ScrollWaitValue = 1000;

    // The board at the top-left corner, the control panel (353 × 173 inside a dialog frame)
    // at the bottom-right, as a first start without settings places them.
    r.formInfo = {};
    // Without a screen, the first start places the control panel on the screen it starts on.
    r.ctrlDataInfo.CtlLeft = platform::kUnplacedTwips;
    r.ctrlDataInfo.CtlTop = platform::kUnplacedTwips;
    if (!screen.isEmpty()) {
        const int outerWidth = 353 + 2 * 3;
        const int outerHeight = 173 + 3 + 28;
        r.ctrlDataInfo.CtlLeft = static_cast<qint32>(
            platform::pixelsToTwips(std::max(0, screen.x() + screen.width() - outerWidth)));
        r.ctrlDataInfo.CtlTop = static_cast<qint32>(
            platform::pixelsToTwips(std::max(0, screen.y() + screen.height() - outerHeight)));
    }
    return r;
}

} // namespace mdlIniIoEx
