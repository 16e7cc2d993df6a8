// The program's own files through a load, a save and a load again: the reading table, the voice
// file, and the settings file with its extras file. Whatever a load accepts must save, and the
// save must load back to the same values (and save to the same bytes): nothing the program keeps
// for itself is lost or changed on the way through its files.
//
// An input starts with a line naming the file: "yomi", "voice" or "pair"; the rest is the file.
// For "pair" it is the settings file's bytes, a line "== in4x", and the extras file's bytes.

#include "FuzzSupport.h"

#include "platform/Failure.h"
#include "settingsfile/BoardView.h"
#include "settingsfile/Records.h"
#include "settingsfile/mdlIniIoEx.h"
#include "speech/ReadingTable.h"
#include "speech/VoiceSettings.h"

#include <QFile>

#include <cstdint>

using fuzzsupport::require;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    require(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

void readingTable(const QByteArray &bytes)
{
    const QString folder = fuzzsupport::scratchFolder();
    const QString in = folder + QStringLiteral("/in.yomi");
    const QString out = folder + QStringLiteral("/out.yomi");
    fuzzsupport::writeFile(in, bytes);
    ReadingTable table;
    if (table.load(in) != ReadingTable::LoadResult::Loaded) {
        require(table.entries().isEmpty());
        return;
    }
    require(table.save(out));
    const QByteArray saved = fileBytes(out);
    ReadingTable again;
    require(again.load(out) == ReadingTable::LoadResult::Loaded);
    require(again.entries() == table.entries());
    require(again.skippedLines() == 0);
    require(again.save(out));
    require(fileBytes(out) == saved);
}

void voice(const QByteArray &bytes)
{
    const QString folder = fuzzsupport::scratchFolder();
    const QString in = folder + QStringLiteral("/in.voice");
    const QString out = folder + QStringLiteral("/out.voice");
    fuzzsupport::writeFile(in, bytes);
    VoiceSettings settings;
    if (settings.load(in) != VoiceSettings::LoadResult::Loaded) {
        require(settings == VoiceSettings());
        return;
    }
    require(settings.save(out));
    VoiceSettings again;
    require(again.load(out) == VoiceSettings::LoadResult::Loaded);
    require(again == settings);
}

void settingsPair(const QByteArray &bytes)
{
    static const QByteArray marker("\n== in4x\n");
    const qsizetype split = bytes.indexOf(marker);
    const QString folder = fuzzsupport::scratchFolder();
    const QString in = folder + QStringLiteral("/in.in4");
    const QString out = folder + QStringLiteral("/out.in4");
    fuzzsupport::writeFile(in, split < 0 ? bytes : bytes.left(split));
    fuzzsupport::writeFile(mdlIniIoEx::extrasPath(in),
                           split < 0 ? QByteArray() : bytes.mid(split + marker.size()));
    QFile::remove(out);
    QFile::remove(mdlIniIoEx::extrasPath(out));

    mdlIniIoEx::SettingsRecords records;
    mdlIniIoEx::BoardView view;
    try {
        mdlIniIoEx::loadRecordsFile(in, records, &view);
    } catch (const platform::Failure &failure) {
        // A settings file that ends before its layout does is the one refusal of a regular file.
        require(failure.code() == platform::DeviceIoFailure);
        return;
    }
    // A save always writes the full count of cells.
    records.cellCount = kDegitCellCount;
    // Saved twice, so that the second save also keeps the first one's part as the previous one.
    for (int round = 0; round < 2; ++round) {
        try {
            mdlIniIoEx::saveRecordsFile(out, records, view);
        } catch (const platform::Failure &) {
            require(false); // every text a load gives fits the settings file
        }
        mdlIniIoEx::SettingsRecords again;
        mdlIniIoEx::BoardView againView;
        mdlIniIoEx::loadRecordsFile(out, again, &againView);
        require(again == records);
        require(againView == view);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input = fuzzsupport::bytesOf(data, size);
    const qsizetype newline = input.indexOf('\n');
    if (newline < 0)
        return 0;
    const QByteArray kind = input.left(newline);
    const QByteArray bytes = input.mid(newline + 1);
    if (kind == "yomi")
        readingTable(bytes);
    else if (kind == "voice")
        voice(bytes);
    else if (kind == "pair")
        settingsPair(bytes);
    return 0;
}
