#pragma once

class QComboBox;
class SeirikenPicture;
class frmOption;

// Connects the options dialog's plug-in page to the ticket preview.
namespace previewwiring {

// Installs the dialog's plug-in hooks: onSetPlgin loads a plug-in into the capability list and
// notes the dialog hands it, the given preview picture and company list; onClearCompanyList
// empties that list. The hooks do nothing once the picture or the list is gone.
void install(frmOption &options, SeirikenPicture &picture, QComboBox *companies);

} // namespace previewwiring
