#include "control/SetProp.h"

#include "control/Controls.h"
#include "control/frmCtl.h"
#include "panel/Form1.h"
#include "panel/mdlModelPanel.h"
#include "settings/OptionWidgets.h"
#include "settings/frmOption.h"
#include "widgets/ChimeiCtl_DX.h"
#include "widgets/M_Degit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

void SetProp(Form1 &panel, frmOption &options, frmCtl &control)
{
    const bool labelsShown = settings::checkValue(options.Check1) != 0;
    for (int n = 1; n <= 23; ++n)
        panel.lblSeiriNum[n]->setVisible(labelsShown);

    mdlModelPanel::SeirikenNumSet(panel, settings::listIndex(options.Combo2),
                                  settings::checkValue(options.Check2));

    // The label colour of the backlight selected on the control panel; black when none is.
    quint32 labelColour = 0;
    if (control.Option4[0]->isChecked())
        labelColour = options.Command5[0]->BackColor();
    else if (control.Option4[1]->isChecked())
        labelColour = options.Command5[1]->BackColor();
    else if (control.Option4[2]->isChecked())
        labelColour = options.Command5[2]->BackColor();
    panel.setSeiriNumForeColor(labelColour);

    const quint32 back = options.Command8[0]->BackColor();
    const quint32 unlit = options.Command8[1]->BackColor();
    const quint32 lit = options.Command8[2]->BackColor();
    for (int n = 1; n <= 23; ++n) {
        panel.Degit[n]->setBackColor(back);
        panel.Degit[n]->setBaseForeColor(unlit);
        panel.Degit[n]->setDegitForeColor(lit);
    }
    for (M_Degit *clock : panel.TimeDegit) {
        clock->setBackColor(back);
        clock->setBaseForeColor(unlit);
        clock->setDegitForeColor(lit);
    }

    ChimeiCtl_DX &chimei = *panel.ChimeiCtl;
    chimei.setBackColor(options.Command9[0]->BackColor());
    chimei.setForeColor(options.Command9[1]->BackColor());
    chimei.setFontMode(settings::listIndex(options.Combo3));
    chimei.setFontBold(settings::checkValue(options.Check4) == 1);
    chimei.setTsugiwaMode(settings::listIndex(options.Combo6));
    chimei.setTsugiwaColor(options.Command9[2]->BackColor());
    chimei.setTsugiwaFontMode(settings::listIndex(options.Combo5));
    chimei.setTsugiwaBold(settings::checkValue(options.Check5) == 1);

    control.Option4_Click(control.selectedBacklight());
}
