#pragma once

class Form1;
class frmCtl;
class frmOption;

// Pushes the options dialog's current values into the display panel: label visibility and
// numbering, label colour of the current backlight, cell colours, the stop-name display's
// options, and the backlight picture again. Runs at "OK" and after the settings are read.
void SetProp(Form1 &panel, frmOption &options, frmCtl &control);
