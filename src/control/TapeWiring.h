#pragma once

class frmCtl;
class frmOption;

// Connects the control panel's announcement group to the announcement module: the four buttons,
// the module's host (group state and the options it reads), and the control panel's call points
// for loading a route's announcements and for the speech engine's life.
namespace tapewiring {

void install(frmCtl &control, frmOption &options);

} // namespace tapewiring
