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

FolderInfo folderInfo;
PanelInfo panelInfo;
DegitInfo degitInfo;
ChimeiInfo chimeiInfo;
SoundInfo soundInfo;
SeirikenInfo seirikenInfo;
CtrlDataInfo ctrlDataInfo;
FormInfo formInfo;
CustColors custColors{};
qint16 cellCount = kDegitCellCount;
DegitCellArray degitCellInfo;

void resetRecords()
{
    folderInfo = {};
    panelInfo = {};
    degitInfo = {};
    chimeiInfo = {};
    soundInfo = {};
    seirikenInfo = {};
    ctrlDataInfo = {};
    formInfo = {};
    custColors = {};
    cellCount = kDegitCellCount;
    degitCellInfo = {};
}

} // namespace mdlIniIoEx
