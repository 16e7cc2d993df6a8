#pragma once

#include "settingsfile/Records.h"

#include <QString>
#include <QtGlobal>

class Form1;

// The display panel's model procedures: blank fares, built-in defaults, ticket-number labels
// and the backlight pictures.
namespace mdlModelPanel {

// This panel's built-in pictures: the built-in picture as background and in all three picture
// holders. The label options start as the records' defaults (PanelInfo).
void SetPanelDefaults(Form1 &panel);

// Writes labels 1..23 for numbering style 0..11; zeroPad != 0 gives numbers below 10 two digits.
void SeirikenNumSet(Form1 &panel, qint16 style, qint16 zeroPad);

// The number k in full-width digits, at least two digits when zeroPad is not 0.
QString FullWidthNumber(int k, bool zeroPad);

// Backlight switch for mode 0 (OFF), 1 (ON1) or 2 (ON2): the mode's picture (built-in, or the
// user picture when the options say so) as the panel's background, then the mode's label colour
// on labels 1..23. A failure is reported in the "エラー" box; the labels still take the colour.
void ApplyBacklight(Form1 &panel, const PanelInfo &options, int mode);

// The text of that box for a failure code.
QString BacklightErrorText(int code);

} // namespace mdlModelPanel
