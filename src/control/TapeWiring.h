#pragma once

#include "settingsfile/Records.h"

class frmCtl;

// Connects the control panel's announcement group to the announcement module: the four buttons,
// the module's host (group state and the options it reads), and the control panel's call points
// for loading a route's announcements and for the speech engine's life.
namespace tapewiring {

// options must outlive the control panel.
void install(frmCtl &control, const Options &options);

} // namespace tapewiring
