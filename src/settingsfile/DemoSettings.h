#pragma once

#include "settingsfile/mdlIniIoEx.h"

#include <QRect>
#include <QString>

namespace mdlIniIoEx {

// The demo's settings: its sounds (route chime, key clicks, step chime, announcement chimes by the
// file's flag), names without the "次は" prefix, the ticket plug-in Minimal.4SP, a comfortable
// scroll, the board at the top-left corner and the control panel at the bottom-right of screen;
// an empty screen leaves the control panel's place to the first start (platform::kUnplacedTwips).
// The sounds and the plug-in are named under dataFolder ("sounds/…", "plugins/…"); an empty
// dataFolder names them relative to the current folder and leaves the route and announcement
// folders empty (the current folder), otherwise both are dataFolder.
SettingsRecords demoRecords(const QString &dataFolder, const QRect &screen);

} // namespace mdlIniIoEx
