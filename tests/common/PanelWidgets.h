#pragma once

#include "panel/Form1.h"

// The display panel's widgets, for tests that look at what the panel shows (a cell's value, a
// label's text, the stop-name display) or break one on purpose. The product reaches the panel
// only through Form1's own operations; a test program that includes this links miratos_panel.
namespace testsupport {

struct PanelWidgets {
    explicit PanelWidgets(Form1 &panel)
        : Degit(panel.Degit)
        , TimeDegit(panel.TimeDegit)
        , ChimeiCtl(panel.ChimeiCtl)
        , lblSeiriNum(panel.lblSeiriNum)
        , imgRes(panel.imgRes)
        , Timer1(panel.Timer1)
    {
    }

    // Fare cells 1..23 and the hidden spare 0.
    std::array<M_Degit *, kDegitCellCount + 1> &Degit;
    // The clock's hours and minutes.
    std::array<M_Degit *, 2> &TimeDegit;
    ChimeiCtl_DX *&ChimeiCtl;
    // Ticket-number labels 1..23 and the hidden 0.
    std::array<QLabel *, kDegitCellCount + 1> &lblSeiriNum;
    // The pictures of the backlight modes OFF, ON1, ON2.
    std::array<QImage, 3> &imgRes;
    QTimer *&Timer1;
};

// The widgets of a panel, as in widgets(board.panel()).Degit[1].
inline PanelWidgets widgets(Form1 &panel)
{
    return PanelWidgets(panel);
}

// The same for a panel the test only looks at.
inline PanelWidgets widgets(const Form1 &panel)
{
    return PanelWidgets(const_cast<Form1 &>(panel));
}

} // namespace testsupport
