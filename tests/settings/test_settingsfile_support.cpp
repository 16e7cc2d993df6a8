/*
 * Builds the sample records and does the plain file access that the settings tests share. The
 * sample sets numbers, flags, texts, colours and cells to recognisable values, so a field that is
 * lost or swapped on the way through a file shows up in a comparison. The file helpers go straight
 * to QFile and QDir, which keeps the checks independent of the save and load code being tested.
 */
#include "test_settingsfile_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace settingstest {

mdlIniIoEx::SettingsRecords everyFieldChanged()
{
    mdlIniIoEx::SettingsRecords r;
    r.folderInfo = {QStringLiteral("/運賃/系統"), QStringLiteral("/音声/ﾃｰﾌﾟ")};

    PanelInfo &p = r.panelInfo;
    // The values are matched to the members by position, so they must follow the order in which
    // PanelInfo declares them.
    p = {0,
         0x00010203,
         0x00040506,
         0x00070809,
         -1,
         1,
         0,
         -1,
         0,
         -1,
         0,
         -1,
         0,
         -1,
         QStringLiteral("OFF画像.bmp"),
         QStringLiteral("ON1画像.gif"),
         QStringLiteral("ON2画像.jpg")};

    r.degitInfo = {0x000A0B0C, 0x000D0E0F, 0x00101112, 1, -1, 1, 1, 22, 1, 7, 1, 149, 3};
    r.chimeiInfo = {0x00131415, 0x00161718, 4, 1, 2, 0x00191A1B, 3, 1};

    SoundInfo &s = r.soundInfo;
    s.SndKeitou = QStringLiteral("系統.wav");
    s.SndReset = QStringLiteral("リセット.wav");
    s.StepSndAlways = 0;
    s.StepSndByColumn = -1;
    s.StepSndSync = -1;
    s.StepSndAsync = 0;
    s.StepSnd = QStringLiteral("送り.wav");
    s.StepSndColumn = -1;
    s.StepSnd1 = QStringLiteral("一.mid");
    s.StepSnd2 = QStringLiteral("二.mid");
    s.StepSnd3 = QStringLiteral("三.mid");
    s.TapeSndAlways = 0;
    s.TapeSndByFlag = -1;
    s.TapeSndSync = 0;
    s.TapeSndAsync = -1;
    s.TapeSnd = QStringLiteral("案内.wav");
    s.TapeSnd1 = QStringLiteral("案内1.wav");
    s.TapeSnd2 = QStringLiteral("案内2.wav");
    s.TapeSnd3 = QStringLiteral("案内3.wav");

    r.seirikenInfo = {1, QStringLiteral("/券/整理券.4SP"), 0, 0, -1, QStringLiteral("1999/12/31")};
    r.ctrlDataInfo = {1, 2000, 3000, 1, 1, -15, 123450};
    r.formInfo = {4500, -30};
    // Entry 0 becomes 0x00102030, entry 1 becomes 0x00102031 and so on, which makes two swapped
    // entries visible.
    for (int i = 0; i < kCustColorCount; ++i)
        r.custColors[static_cast<size_t>(i)] = 0x00102030 + i;
    r.cellCount = kDegitCellCount;
    // Cells are numbered from 1. The three remainders have different periods, so neighbouring
    // cells differ: cell 5 gets 1, 3, 0 and cell 6 gets 2, 1, 1.
    for (int n = 1; n <= kDegitCellCount; ++n)
        r.degitCellInfo[n] = {static_cast<qint16>(n % 4), static_cast<qint16>(n % 3 + 1),
                              static_cast<qint16>(n % 5)};
    return r;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
}

QStringList folderEntries(const QString &folder)
{
    // Hidden and system entries are included because a leftover temporary file may have a name
    // starting with a dot. Sorting by name gives the list a fixed order to compare with.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace settingstest
