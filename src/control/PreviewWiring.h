#pragma once

class QComboBox;
class SeirikenPicture;
class frmOption;

// Connects the options dialog's plug-in page to the ticket preview.
namespace previewwiring {

// Installs the dialog's plug-in hooks: onSetPlgin loads a plug-in into the dialog's capability
// list and notes, the given preview picture and company list; onClearCompanyList empties that
// list. The hooks do nothing once the picture or the dialog is gone.
void install(frmOption &options, SeirikenPicture &picture, QComboBox *companies);

} // namespace previewwiring
