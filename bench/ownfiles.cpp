// Loading each of the program's own files at its cap: the reading table (1 MiB of distinct
// words), the voice file (4 KiB), the settings file (2 MiB: every text at its longest) and its
// extras file (both parts full, about 14 MB). Each load is what the start-up does once.
#include "platform/Cp932.h"
#include "platform/Documents.h"
#include "settingsfile/mdlIniIoEx.h"
#include "speech/ReadingTable.h"
#include "speech/VoiceSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::abort();
}

void BM_LoadReadingTableAtItsCap(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("miratos.yomi"));
    QByteArray bytes;
    for (int n = 0;; ++n) {
        const QByteArray line = QStringLiteral("駅%1\tエキ\n").arg(n).toUtf8();
        if (bytes.size() + line.size() > ReadingTable::kMaxFileSize)
            break;
        bytes += line;
    }
    writeBytes(path, bytes);
    ReadingTable table;
    for (auto _ : state) {
        if (table.load(path) != ReadingTable::LoadResult::Loaded)
            state.SkipWithError("not loaded");
    }
    state.counters["entries"] = double(table.entries().size());
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_LoadReadingTableAtItsCap)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_LoadVoiceAtItsCap(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("miratos.voice"));
    QByteArray bytes = R"({"rate": 200, "pitch": 40, "volume": 120)";
    bytes += QByteArray(platform::caps::kVoiceFile - bytes.size() - 1, ' ') + '}';
    writeBytes(path, bytes);
    VoiceSettings voice;
    for (auto _ : state) {
        if (voice.load(path) != VoiceSettings::LoadResult::Loaded)
            state.SkipWithError("not loaded");
    }
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_LoadVoiceAtItsCap)->Unit(benchmark::kMicrosecond);

// Every text at 65535 code page 932 bytes, each (but the first character) a control character,
// which JSON writes as six bytes: the largest extras file a save makes, saved twice so that both
// of its parts are full.
mdlIniIoEx::SettingsRecords largestRecords(QChar first)
{
    mdlIniIoEx::SettingsRecords r;
    for (const mdlIniIoEx::TextField &f : mdlIniIoEx::textFields())
        f.field(r) = QString(first) + QString(65534, QChar(0x01));
    return r;
}

void BM_LoadSettingsAndExtrasAtTheirCaps(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("miratos.in4"));
    mdlIniIoEx::saveRecordsFile(path, largestRecords(QChar(u'ü')), {2, true});
    const mdlIniIoEx::SettingsRecords saved = largestRecords(QChar(u'ö'));
    mdlIniIoEx::saveRecordsFile(path, saved, {3, false});
    mdlIniIoEx::SettingsRecords loaded;
    for (auto _ : state) {
        loaded = {};
        mdlIniIoEx::BoardView view;
        mdlIniIoEx::loadRecordsFile(path, loaded, &view);
        if (!(loaded == saved) || view != mdlIniIoEx::BoardView{3, false})
            state.SkipWithError("not read back");
    }
    state.counters["settings_bytes"] = double(QFileInfo(path).size());
    state.counters["extras_bytes"] = double(QFileInfo(mdlIniIoEx::extrasPath(path)).size());
}
BENCHMARK(BM_LoadSettingsAndExtrasAtTheirCaps)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// An older program's extras file (no digest) just under its cap: each text of 65535 characters
// code page 932 cannot hold, the settings file holding their "?" forms; and 14 MB of padding.
void BM_LoadOlderExtrasAtItsCap(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("miratos.in4"));
    mdlIniIoEx::SettingsRecords records;
    QByteArray texts;
    for (const mdlIniIoEx::TextField &f : mdlIniIoEx::textFields()) {
        f.field(records) = QString(65535, QChar(u'?'));
        texts += (texts.isEmpty() ? "" : ",") + QByteArray("\"") + f.name + "\": \"" +
                 QString(65535, QChar(u'ü')).toUtf8() + "\"";
    }
    writeBytes(path, mdlIniIoEx::encodeRecords(records));
    QByteArray extras = R"({"format": "miratos-settings-extra", "version": 1, "texts": {)" + texts + "}";
    extras += QByteArray(14 * 1000 * 1000 - extras.size(), ' ') + "}";
    writeBytes(mdlIniIoEx::extrasPath(path), extras);
    for (auto _ : state) {
        mdlIniIoEx::SettingsRecords loaded;
        mdlIniIoEx::loadRecordsFile(path, loaded);
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["extras_bytes"] = double(extras.size());
}
BENCHMARK(BM_LoadOlderExtrasAtItsCap)->Unit(benchmark::kMillisecond)->MinTime(0.5);

} // namespace

BENCHMARK_MAIN();
