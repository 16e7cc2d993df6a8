#pragma once

class Board;
class QString;

// Saving and loading the settings file with the three windows of the board.
namespace mdlIniIoEx {

// Collects the fare cells' settings, the options dialog, the control panel and the display
// panel into the staging records and writes the whole file next to the program, or in the per-user
// configuration folder when the program's folder cannot be written. A failure shows "エラー Code:"
// code CR LF "内容:" description CR LF "ファイル:" path once; the previous file then stays as it was.
void SaveSettings(Board &board);

// Reads the whole file (platform::ownFileToRead; an installed program's first start takes the demo's
// settings instead) and applies it, in order: the fare cells' settings and colours (every
// cell then blank), the clock cells' colours, the stop-name display, the options dialog, the
// control panel, the display panel's position, and the dialog's values to the display panel.
// A missing file is silent and changes nothing; any other failure shows the same message once,
// and nothing after the failing step is applied.
void LoadSettings(Board &board);
// The same from a settings file given by its path (no installed demo is taken instead).
void LoadSettingsFrom(Board &board, const QString &path);

} // namespace mdlIniIoEx
