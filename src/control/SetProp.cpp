#include "control/SetProp.h"

#include "control/ControlIndex.h"
#include "control/Controls.h"
#include "control/frmCtl.h"
#include "panel/Form1.h"

void SetProp(Form1 &panel, const Options &options, frmCtl &control)
{
    // The label colour of the backlight selected on the control panel; black when none is.
    int labelMode = -1;
    if (control.Option4[BacklightOff]->isChecked())
        labelMode = BacklightOff;
    else if (control.Option4[BacklightOn1]->isChecked())
        labelMode = BacklightOn1;
    else if (control.Option4[BacklightOn2]->isChecked())
        labelMode = BacklightOn2;
    panel.applyOptions(options, labelMode);

    control.Option4_Click(control.selectedBacklight());
}
