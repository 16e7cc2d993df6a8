#pragma once

#include "optionsdialog/frmOption.h"
#include "settingsfile/TakeOptions.h"
#include "settingsfile/mdlIniIoEx.h"
#include "FailDevice.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace settingstest {

// The date and control-panel position held by the saved first-save file.
inline const QString kGoldenDate = QStringLiteral("2024/03/05");
constexpr qint32 kGoldenCtlLeft = 6000;
constexpr qint32 kGoldenCtlTop = 4500;

// Records in which every field differs from its default and from its neighbours, with Japanese
// texts and list indices of -1.
mdlIniIoEx::SettingsRecords everyFieldChanged();

// A device that takes failAfter bytes and then fails every write.
using testsupport::FailDevice;

// The whole content of a file, or a null array when it cannot be read.
QByteArray fileBytes(const QString &path);
void writeBytes(const QString &path, const QByteArray &bytes);
// Names in a folder, hidden ones included.
QStringList folderEntries(const QString &folder);

// What a load does to the options a dialog edits (without the board's steps between the blocks),
// and the copy into its controls that showing it makes.
inline void loadIntoDialog(frmOption &dialog, const Options &read)
{
    settingsfields::takeDialogBlocks(dialog.value(), read, {});
    dialog.loadValue();
}

} // namespace settingstest
