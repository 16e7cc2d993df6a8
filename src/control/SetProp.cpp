#include "control/SetProp.h"

#include "control/ControlIndex.h"
#include "control/Controls.h"
#include "control/frmCtl.h"
#include "panel/Form1.h"
#include "panel/TicketPaging.h"
#include "panel/mdlModelPanel.h"
#include "widgets/ChimeiCtl_DX.h"
#include "widgets/M_Degit.h"

#include <QLabel>

void SetProp(Form1 &panel, const Options &options, frmCtl &control)
{
    const PanelInfo &labels = options.panelInfo;
    const bool labelsShown = labels.AutoSeiriNum != 0;
    for (int n = 1; n <= 23; ++n)
        panel.lblSeiriNum[n]->setVisible(labelsShown);

    mdlModelPanel::SeirikenNumSet(panel, labels.SeiriNumStyle, labels.SeiriNumZero);
    panel.ticketPaging().labelsWritten();

    // The label colour of the backlight selected on the control panel; black when none is.
    quint32 labelColour = 0;
    if (control.Option4[ctlindex::BacklightOff]->isChecked())
        labelColour = static_cast<quint32>(labels.SeiriNumColorOff);
    else if (control.Option4[ctlindex::BacklightOn1]->isChecked())
        labelColour = static_cast<quint32>(labels.SeiriNumColorOn1);
    else if (control.Option4[ctlindex::BacklightOn2]->isChecked())
        labelColour = static_cast<quint32>(labels.SeiriNumColorOn2);
    panel.setSeiriNumForeColor(labelColour);

    const DegitInfo &cells = options.degitInfo;
    const auto back = static_cast<quint32>(cells.DegitBackColor);
    const auto unlit = static_cast<quint32>(cells.DegitBaseColor);
    const auto lit = static_cast<quint32>(cells.DegitLitColor);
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

    const ChimeiInfo &name = options.chimeiInfo;
    ChimeiCtl_DX &chimei = *panel.ChimeiCtl;
    chimei.setBackColor(static_cast<quint32>(name.ChimeiBackColor));
    chimei.setForeColor(static_cast<quint32>(name.ChimeiForeColor));
    chimei.setFontMode(name.ChimeiFontMode);
    chimei.setFontBold(name.ChimeiBold == 1);
    chimei.setTsugiwaMode(name.TsugiwaModeIndex);
    chimei.setTsugiwaColor(static_cast<quint32>(name.TsugiwaColorValue));
    chimei.setTsugiwaFontMode(name.TsugiwaFontIndex);
    chimei.setTsugiwaBold(name.TsugiwaBoldCheck == 1);

    control.Option4_Click(control.selectedBacklight());
}
