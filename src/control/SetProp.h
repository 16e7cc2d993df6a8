#pragma once

#include "settingsfile/Records.h"

class Form1;
class frmCtl;

// Pushes the options into the display panel: label visibility and numbering, label colour of the
// current backlight, cell colours, the stop-name display's options, and the backlight picture
// again. Runs at the options dialog's "OK" and after the settings are read.
void SetProp(Form1 &panel, const Options &options, frmCtl &control);
