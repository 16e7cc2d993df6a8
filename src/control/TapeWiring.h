#pragma once

#include "settingsfile/Records.h"

class frmCtl;
class mdlM_Tape;

// Connects the control panel's announcement group to the board's announcements: the four buttons
// and their host (group state and the options they read). tape outlives the panel.
namespace tapewiring {

// options outlives the panel.
void install(frmCtl &control, const Options &options, mdlM_Tape &tape);

} // namespace tapewiring
