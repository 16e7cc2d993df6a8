#pragma once

class Board;
class QString;

// Saving and loading the settings file with the three windows of the board.
namespace mdlIniIoEx {

// Collects the fare cells' settings, the control panel and the display panel into the board's
// options (blocks 1-6 are the options as the dialog's "OK" left them) and writes the whole file next to the
// program, or in the per-user configuration folder when the program's folder cannot be written. A failure
// shows "エラー Code:" code CR LF "内容:" description CR LF "ファイル:" path once; the previous file then
// stays as it was.
void SaveSettings(Board &board);

// Reads the whole file (platform::ownFileToRead; an installed program's first start takes the demo's
// settings instead) and applies it, in order: the fare cells' settings and colours (every
// cell then blank), the clock cells' colours, the stop-name display's colours and prefix; the
// dialog's blocks into the board's options as the dialog's controls would hold them (with the
// backlight re-applied after the panel block and the plug-in reloaded last, see
// settingsfields::takeDialogBlocks); the control panel, the display panel's view and position,
// and the options to the display panel (SetProp).
// A missing file is silent and changes nothing; any other failure shows the same message once,
// and nothing after the failing step is applied.
void LoadSettings(Board &board);
// The same from a settings file given by its path (no installed demo is taken instead).
void LoadSettingsFrom(Board &board, const QString &path);

} // namespace mdlIniIoEx
