#pragma once

class frmCtl;
class frmOption;
class mdlM_Tape;

// Connects the control panel's announcement group to the board's announcements: the four buttons,
// their host (group state and the options they read), and the control panel's call points for
// loading a route's announcements and for the speech engine's life. tape outlives the panel.
namespace tapewiring {

void install(frmCtl &control, frmOption &options, mdlM_Tape &tape);

} // namespace tapewiring
