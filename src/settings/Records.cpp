/*
 * Holds the one settings record set of the program and gives its parts short names. The named
 * references are bound to members of g_records, so a change through either way is seen by both;
 * digit cells are reached by a 1-based index that is checked on each access.
 */
#include "settings/Records.h"

#include "platform/Failure.h"

DegitCellInfo &DegitCellArray::operator[](int n)
{
    if (n < 1 || n > kDegitCellCount)
        throw platform::Failure(platform::IndexOutOfRange);
    return m_entries[static_cast<size_t>(n - 1)];
}

const DegitCellInfo &DegitCellArray::operator[](int n) const
{
    if (n < 1 || n > kDegitCellCount)
        throw platform::Failure(platform::IndexOutOfRange);
    return m_entries[static_cast<size_t>(n - 1)];
}

namespace mdlIniIoEx {

namespace {
SettingsRecords g_records;
}

SettingsRecords &records()
{
    return g_records;
}

FolderInfo &folderInfo = g_records.folderInfo;
PanelInfo &panelInfo = g_records.panelInfo;
DegitInfo &degitInfo = g_records.degitInfo;
ChimeiInfo &chimeiInfo = g_records.chimeiInfo;
SoundInfo &soundInfo = g_records.soundInfo;
SeirikenInfo &seirikenInfo = g_records.seirikenInfo;
CtrlDataInfo &ctrlDataInfo = g_records.ctrlDataInfo;
FormInfo &formInfo = g_records.formInfo;
CustColors &custColors = g_records.custColors;
qint16 &cellCount = g_records.cellCount;
DegitCellArray &degitCellInfo = g_records.degitCellInfo;

void resetRecords()
{
    // Assigns into the existing object instead of replacing it, so the references above stay
    // valid.
    g_records = SettingsRecords();
}

} // namespace mdlIniIoEx
