#pragma once

#include "settingsfile/BoardView.h"
#include "settingsfile/Records.h"

#include <QString>

// The two settings the kill loop's saver writes by turns. Each generation marks both files: the
// settings file by a text code page 932 holds (the announcement folder), the extras file by a text
// it cannot hold (the route folder, stored as "?" in the settings file) and by the board's view.
namespace killloop {

inline mdlIniIoEx::SettingsRecords generation(int n, mdlIniIoEx::BoardView *view)
{
    mdlIniIoEx::SettingsRecords r;
    const bool odd = n % 2 != 0;
    r.folderInfo.TapeDataFolder = odd ? QStringLiteral("/home/bus/放送B") : QStringLiteral("/home/bus/放送A");
    r.folderInfo.FareDataFolder = odd ? QStringLiteral("/home/ö/路線B") : QStringLiteral("/home/ü/路線A");
    // A long text makes each save take long enough for kills to land inside it.
    r.soundInfo.StepSnd3 = QString(4000, odd ? QChar(u'ß') : QChar(u'é'));
    if (view)
        *view = odd ? mdlIniIoEx::BoardView{3, true} : mdlIniIoEx::BoardView{2, false};
    return r;
}

} // namespace killloop
