/*
 * Turns the settings records into the bytes of the settings file and back, and keeps both that
 * file and its JSON companion on disk. Saving runs the block writers in a fixed order into memory,
 * then replaces the file in one step, then writes or removes the companion. Loading reads the
 * whole file, runs the block readers in the same order and collects the raw bytes of every text on
 * the way. Those bytes are matched by position with the text field table, which decides whether a
 * fuller text from the companion may replace the one just read.
 */
#include "settings/mdlIniIoEx.h"

#include "platform/Cp932.h"
#include "platform/Documents.h"
#include "platform/Failure.h"
#include "platform/SafeWrite.h"
#include "platform/Files.h"
#include "platform/OwnFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

namespace mdlIniIoEx {

namespace {

// Appends fields in the file's encodings.
class Writer {
public:
    // An empty-text file takes 386 bytes, so 512 leaves 126 bytes for texts before the buffer has
    // to grow.
    Writer() { m_bytes.reserve(512); }

    // Two's complement, low byte first whatever the machine's own order: 258 becomes 02 01 and -1
    // becomes FF FF.
    void integer(qint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        m_bytes.append(b, 2);
    }
    void longValue(qint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        m_bytes.append(b, 4);
    }
    // The length counts encoded bytes, not characters: "ab" is stored as 02 00 61 62, while a
    // kanji adds two to the count. A character that code page 932 lacks is lost here; encodeExtras
    // keeps the full text for that case.
    void text(const QString &s)
    {
        const QByteArray bytes = platform::toCp932(s);
        // This has to come before the cast to 16 bits. A text of 65536 bytes would otherwise get
        // the length 0, and a reader would take its bytes for the fields that follow.
        if (bytes.size() > 0xFFFF)
            throw platform::Failure(platform::Overflow);
        char b[2];
        qToLittleEndian(static_cast<quint16>(bytes.size()), b);
        m_bytes.append(b, 2);
        m_bytes.append(bytes);
    }

    // Moves the buffer out instead of copying it, so this is the last call on a writer.
    QByteArray take() { return std::move(m_bytes); }

private:
    QByteArray m_bytes;
};

// Takes fields from a device, never asking for more than a field holds and failing as soon as
// the data ends.
class Reader {
public:
    // Keeps only a reference and a pointer, so the device and the list must outlive the reader. A
    // null list means that nobody wants the raw bytes.
    Reader(QIODevice &device, std::vector<QByteArray> *storedTexts)
        : m_device(device)
        , m_storedTexts(storedTexts)
    {
    }

    qint16 integer()
    {
        char b[2];
        take(b, 2);
        return qFromLittleEndian<qint16>(b);
    }
    qint32 longValue()
    {
        char b[4];
        take(b, 4);
        return qFromLittleEndian<qint32>(b);
    }
    QString text()
    {
        char b[2];
        take(b, 2);
        // Must be unsigned: read as a signed number, a length above 32767 would turn negative.
        const quint16 size = qFromLittleEndian<quint16>(b);
        // The uninitialized bytes never get out, because take either fills all of them or throws.
        // For a length of 0 it reads nothing and the text is empty.
        QByteArray bytes(size, Qt::Uninitialized);
        take(bytes.data(), size);
        // Empty texts are pushed too. applyExtras pairs the n-th entry with the n-th text field,
        // so leaving one out would shift all later pairs.
        if (m_storedTexts)
            m_storedTexts->push_back(bytes);
        return platform::fromCp932(bytes);
    }

private:
    // Repeats the read because a device may deliver fewer bytes than asked for. Both the end of
    // the data (0) and a read error (-1) end in the same failure.
    void take(char *out, qint64 size)
    {
        qint64 got = 0;
        while (got < size) {
            const qint64 n = m_device.read(out + got, size - got);
            if (n <= 0)
                throw platform::Failure(platform::DeviceIoFailure,
                                        QStringLiteral("ファイルの終わりを越えて読み込もうとしました。"));
            got += n;
        }
    }

    QIODevice &m_device;
    std::vector<QByteArray> *m_storedTexts;
};

// The layout has no tags, so each write function and its read partner must list the same fields in
// the same order and width. A change in only one of them shifts everything read after it. A text
// added, removed or moved in any block needs the same change in textFields.
void writeFolder(Writer &w, const FolderInfo &f)
{
    w.text(f.FareDataFolder);
    w.text(f.TapeDataFolder);
}

void readFolder(Reader &r, FolderInfo &f)
{
    f.FareDataFolder = r.text();
    f.TapeDataFolder = r.text();
}

// With empty texts this block takes 40 bytes: 11 integers (22), 3 long values (12) and 3 text
// lengths (6). It then spans offsets 4 to 44. The offsets in the header rest on such sums, so a
// changed field changes them as well.
void writePanel(Writer &w, const PanelInfo &p)
{
    w.integer(p.AutoSeiriNum);
    w.longValue(p.SeiriNumColorOff);
    w.longValue(p.SeiriNumColorOn1);
    w.longValue(p.SeiriNumColorOn2);
    w.integer(p.SeiriNumStyle);
    w.integer(p.SeiriNumZero);
    w.integer(p.PanelAuto);
    w.integer(p.PanelEach);
    w.integer(p.PanelOffBuiltin);
    w.integer(p.PanelOffUser);
    w.integer(p.PanelOn1Builtin);
    w.integer(p.PanelOn1User);
    w.integer(p.PanelOn2Builtin);
    w.integer(p.PanelOn2User);
    w.text(p.PanelOffFile);
    w.text(p.PanelOn1File);
    w.text(p.PanelOn2File);
}

// Values are taken as they stand, with no range check here or in the other block readers. An index
// that a control cannot hold is refused only later, when frmOption::SetOptionInfo applies the
// records.
void readPanel(Reader &r, PanelInfo &p)
{
    p.AutoSeiriNum = r.integer();
    p.SeiriNumColorOff = r.longValue();
    p.SeiriNumColorOn1 = r.longValue();
    p.SeiriNumColorOn2 = r.longValue();
    p.SeiriNumStyle = r.integer();
    p.SeiriNumZero = r.integer();
    p.PanelAuto = r.integer();
    p.PanelEach = r.integer();
    p.PanelOffBuiltin = r.integer();
    p.PanelOffUser = r.integer();
    p.PanelOn1Builtin = r.integer();
    p.PanelOn1User = r.integer();
    p.PanelOn2Builtin = r.integer();
    p.PanelOn2User = r.integer();
    p.PanelOffFile = r.text();
    p.PanelOn1File = r.text();
    p.PanelOn2File = r.text();
}

// Always 32 bytes, as it holds no text: 3 long values and 10 integers.
void writeDegit(Writer &w, const DegitInfo &d)
{
    w.longValue(d.DegitBackColor);
    w.longValue(d.DegitBaseColor);
    w.longValue(d.DegitLitColor);
    w.integer(d.InfoStopShow);
    w.integer(d.InfoStopCell);
    w.integer(d.InfoStopFromZero);
    w.integer(d.InfoSeiriShow);
    w.integer(d.InfoSeiriCell);
    w.integer(d.InfoKeitouShow);
    w.integer(d.InfoKeitouCell);
    w.integer(d.InfoColumnShow);
    w.integer(d.InfoColumnIndex);
    w.integer(d.InfoColumnCell);
}

void readDegit(Reader &r, DegitInfo &d)
{
    d.DegitBackColor = r.longValue();
    d.DegitBaseColor = r.longValue();
    d.DegitLitColor = r.longValue();
    d.InfoStopShow = r.integer();
    d.InfoStopCell = r.integer();
    d.InfoStopFromZero = r.integer();
    d.InfoSeiriShow = r.integer();
    d.InfoSeiriCell = r.integer();
    d.InfoKeitouShow = r.integer();
    d.InfoKeitouCell = r.integer();
    d.InfoColumnShow = r.integer();
    d.InfoColumnIndex = r.integer();
    d.InfoColumnCell = r.integer();
}

// Always 22 bytes: the 3 colours are long values and the other 5 fields are integers.
void writeChimei(Writer &w, const ChimeiInfo &c)
{
    w.longValue(c.ChimeiBackColor);
    w.longValue(c.ChimeiForeColor);
    w.integer(c.ChimeiFontMode);
    w.integer(c.ChimeiBold);
    w.integer(c.TsugiwaModeIndex);
    w.longValue(c.TsugiwaColorValue);
    w.integer(c.TsugiwaFontIndex);
    w.integer(c.TsugiwaBoldCheck);
}

void readChimei(Reader &r, ChimeiInfo &c)
{
    c.ChimeiBackColor = r.longValue();
    c.ChimeiForeColor = r.longValue();
    c.ChimeiFontMode = r.integer();
    c.ChimeiBold = r.integer();
    c.TsugiwaModeIndex = r.integer();
    c.TsugiwaColorValue = r.longValue();
    c.TsugiwaFontIndex = r.integer();
    c.TsugiwaBoldCheck = r.integer();
}

// Texts and integers alternate, so the order cannot be regrouped by type. The ten texts are
// entries 5 to 14 of textFields, counted from 0. With empty texts the block takes 38 bytes.
void writeSound(Writer &w, const SoundInfo &s)
{
    w.text(s.SndKeitou);
    w.text(s.SndReset);
    w.integer(s.StepSndAlways);
    w.integer(s.StepSndByColumn);
    w.integer(s.StepSndSync);
    w.integer(s.StepSndAsync);
    w.text(s.StepSnd);
    w.integer(s.StepSndColumn);
    w.text(s.StepSnd1);
    w.text(s.StepSnd2);
    w.text(s.StepSnd3);
    w.integer(s.TapeSndAlways);
    w.integer(s.TapeSndByFlag);
    w.integer(s.TapeSndSync);
    w.integer(s.TapeSndAsync);
    w.text(s.TapeSnd);
    w.text(s.TapeSnd1);
    w.text(s.TapeSnd2);
    w.text(s.TapeSnd3);
}

void readSound(Reader &r, SoundInfo &s)
{
    s.SndKeitou = r.text();
    s.SndReset = r.text();
    s.StepSndAlways = r.integer();
    s.StepSndByColumn = r.integer();
    s.StepSndSync = r.integer();
    s.StepSndAsync = r.integer();
    s.StepSnd = r.text();
    s.StepSndColumn = r.integer();
    s.StepSnd1 = r.text();
    s.StepSnd2 = r.text();
    s.StepSnd3 = r.text();
    s.TapeSndAlways = r.integer();
    s.TapeSndByFlag = r.integer();
    s.TapeSndSync = r.integer();
    s.TapeSndAsync = r.integer();
    s.TapeSnd = r.text();
    s.TapeSnd1 = r.text();
    s.TapeSnd2 = r.text();
    s.TapeSnd3 = r.text();
}

// The two texts are the last ones in the file, entries 15 and 16 of textFields; everything after
// this block has a fixed size.
void writeSeiriken(Writer &w, const SeirikenInfo &t)
{
    w.integer(t.UseSeiriPrev);
    w.text(t.SeiriPlgFile);
    w.integer(t.DateEachPrint);
    w.integer(t.DateAtKeitou);
    w.integer(t.DateFixed);
    w.text(t.FixedDate);
}

void readSeiriken(Reader &r, SeirikenInfo &t)
{
    t.UseSeiriPrev = r.integer();
    t.SeiriPlgFile = r.text();
    t.DateEachPrint = r.integer();
    t.DateAtKeitou = r.integer();
    t.DateFixed = r.integer();
    t.FixedDate = r.text();
}

// The positions are signed 32-bit values, so a negative coordinate survives a save and a load.
void writeCtrlData(Writer &w, const CtrlDataInfo &c)
{
    w.integer(c.EntryPanel);
    w.longValue(c.ScrollSpeedValue);
    w.longValue(c.ScrollWaitValue);
    w.integer(c.NightFare);
    w.integer(c.PreviewOpen);
    w.longValue(c.CtlLeft);
    w.longValue(c.CtlTop);
}

void readCtrlData(Reader &r, CtrlDataInfo &c)
{
    c.EntryPanel = r.integer();
    c.ScrollSpeedValue = r.longValue();
    c.ScrollWaitValue = r.longValue();
    c.NightFare = r.integer();
    c.PreviewOpen = r.integer();
    c.CtlLeft = r.longValue();
    c.CtlTop = r.longValue();
}

} // namespace

// Returns a copy, so changes to it reach the shared records only through stageRecords.
SettingsRecords stagedRecords()
{
    return records();
}

// Replaces every block at once; a caller that wants to change one field starts from stagedRecords,
// or the other fields are overwritten as well.
void stageRecords(const SettingsRecords &r)
{
    records() = r;
}

// The order of these calls is the file layout, and readRecords repeats it step by step.
QByteArray encodeRecords(const SettingsRecords &r)
{
    Writer w;
    writeFolder(w, r.folderInfo);
    writePanel(w, r.panelInfo);
    writeDegit(w, r.degitInfo);
    writeChimei(w, r.chimeiInfo);
    writeSound(w, r.soundInfo);
    writeSeiriken(w, r.seirikenInfo);
    writeCtrlData(w, r.ctrlDataInfo);
    w.longValue(r.formInfo.PanelLeft);
    w.longValue(r.formInfo.PanelTop);
    // No count is stored for the colours, so the array's length is part of the layout. In a file
    // with empty texts they fill offsets 178 to 246, which is 68 bytes or 17 values.
    for (qint32 colour : r.custColors)
        w.longValue(colour);
    // Writes the constant and not the cellCount of the records, so an odd count read from a file
    // is not carried into the next save.
    w.integer(kDegitCellCount);
    // Cells are numbered from 1, so element 0 is not stored. 23 cells of 6 bytes make 138, and 248
    // + 138 gives the 386 of kEmptyFileSize.
    for (int n = 1; n <= kDegitCellCount; ++n) {
        const DegitCellInfo &cell = r.degitCellInfo[n];
        w.integer(cell.Shift);
        w.integer(cell.ZeroMode);
        w.integer(cell.FillZero);
    }
    return w.take();
}

void writeRecords(QIODevice &device, const SettingsRecords &records)
{
    // Everything is encoded before the first write, so a text that is too long throws while the
    // device is still untouched.
    const QByteArray bytes = encodeRecords(records);
    qint64 written = 0;
    // A short write is continued from where it stopped; only a device that takes nothing or
    // reports an error ends in a failure.
    while (written < bytes.size()) {
        const qint64 n = device.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            throw platform::Failure(platform::DeviceIoFailure);
        written += n;
    }
}

void readRecords(QIODevice &device, SettingsRecords &records, std::vector<QByteArray> *storedTexts)
{
    // Entries left from an earlier read would push the new ones away from their places in
    // textFields.
    if (storedTexts)
        storedTexts->clear();
    Reader r(device, storedTexts);
    readFolder(r, records.folderInfo);
    readPanel(r, records.panelInfo);
    readDegit(r, records.degitInfo);
    readChimei(r, records.chimeiInfo);
    readSound(r, records.soundInfo);
    readSeiriken(r, records.seirikenInfo);
    readCtrlData(r, records.ctrlDataInfo);
    records.formInfo.PanelLeft = r.longValue();
    records.formInfo.PanelTop = r.longValue();
    for (qint32 &colour : records.custColors)
        colour = r.longValue();
    // The count says nothing about what follows: there are always 23 entries.
    records.cellCount = r.integer();
    // Runs to the constant, not to the count just read, so a wrong count can neither overrun the
    // array nor cut the reading short.
    for (int n = 1; n <= kDegitCellCount; ++n) {
        DegitCellInfo &cell = records.degitCellInfo[n];
        cell.Shift = r.integer();
        cell.ZeroMode = r.integer();
        cell.FillZero = r.integer();
    }
}

void decodeRecords(const QByteArray &bytes, SettingsRecords &records, std::vector<QByteArray> *storedTexts)
{
    QBuffer buffer;
    // The data must be set before the buffer is opened, since QBuffer ignores setData while it is
    // open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    readRecords(buffer, records, storedTexts);
}

QString settingsPath()
{
    return platform::ownFilePath(QStringLiteral(".in4"));
}

void writeFileSafely(const QString &path, const std::function<void(QIODevice &)> &write)
{
    // The bytes are made in memory first: a failure while making them never touches the disk.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    write(buffer);
    // From here on the disk is involved. The status tells which stage failed, and it is turned
    // into the failure code and description that callers show.
    const platform::WriteStatus status = platform::writeDocument(path, buffer.data());
    if (!status.ok())
        throw platform::Failure(platform::failureCodeOf(status.error),
                                platform::writeFailureDescription(status));
}

// Each entry returns a reference into the records it is given, so one table serves both reading
// and replacing. The names are the keys in the extras file: after a rename, texts saved under the
// old key are no longer found. The table is built on the first call and lives until the program
// ends.
const std::vector<TextField> &textFields()
{
    // In file order, so that the n-th entry is the n-th text that readRecords meets.
    static const std::vector<TextField> fields = {
        {"FareDataFolder", [](SettingsRecords &r) -> QString & { return r.folderInfo.FareDataFolder; }},
        {"TapeDataFolder", [](SettingsRecords &r) -> QString & { return r.folderInfo.TapeDataFolder; }},
        {"PanelOffFile", [](SettingsRecords &r) -> QString & { return r.panelInfo.PanelOffFile; }},
        {"PanelOn1File", [](SettingsRecords &r) -> QString & { return r.panelInfo.PanelOn1File; }},
        {"PanelOn2File", [](SettingsRecords &r) -> QString & { return r.panelInfo.PanelOn2File; }},
        {"SndKeitou", [](SettingsRecords &r) -> QString & { return r.soundInfo.SndKeitou; }},
        {"SndReset", [](SettingsRecords &r) -> QString & { return r.soundInfo.SndReset; }},
        {"StepSnd", [](SettingsRecords &r) -> QString & { return r.soundInfo.StepSnd; }},
        {"StepSnd1", [](SettingsRecords &r) -> QString & { return r.soundInfo.StepSnd1; }},
        {"StepSnd2", [](SettingsRecords &r) -> QString & { return r.soundInfo.StepSnd2; }},
        {"StepSnd3", [](SettingsRecords &r) -> QString & { return r.soundInfo.StepSnd3; }},
        {"TapeSnd", [](SettingsRecords &r) -> QString & { return r.soundInfo.TapeSnd; }},
        {"TapeSnd1", [](SettingsRecords &r) -> QString & { return r.soundInfo.TapeSnd1; }},
        {"TapeSnd2", [](SettingsRecords &r) -> QString & { return r.soundInfo.TapeSnd2; }},
        {"TapeSnd3", [](SettingsRecords &r) -> QString & { return r.soundInfo.TapeSnd3; }},
        {"SeiriPlgFile", [](SettingsRecords &r) -> QString & { return r.seirikenInfo.SeiriPlgFile; }},
        {"FixedDate", [](SettingsRecords &r) -> QString & { return r.seirikenInfo.FixedDate; }},
    };
    return fields;
}

namespace {

// encodeExtras writes this mark and applyExtras demands it, so changing it makes existing extras
// files count as foreign.
const QString kExtrasFormat = QStringLiteral("miratos-settings-extra");
// Seventeen texts of at most 65535 code page 932 bytes each, a character CP932 cannot hold taking
// at most four UTF-8 bytes, with room for JSON escapes: anything larger is not ours.
constexpr qint64 kMaxExtrasBytes = 16 * 1024 * 1024;

} // namespace

QString extrasPath(const QString &settingsFilePath)
{
    return settingsFilePath + QLatin1Char('x');
}

QByteArray encodeExtras(const SettingsRecords &records)
{
    // The field accessors need records they may modify, so they work on a copy and the caller's
    // records stay const.
    SettingsRecords copy = records;
    QJsonObject texts;
    for (const TextField &f : textFields()) {
        const QString &text = f.field(copy);
        // The result is the position of the first character that does not fit, or negative when
        // the whole text fits. A text that fits is left out, as the settings file already holds it
        // in full.
        if (platform::firstNonCp932(text) >= 0)
            texts.insert(QLatin1String(f.name), text);
    }
    // saveRecordsFile takes the empty array as the sign that no extras file should exist.
    if (texts.isEmpty())
        return {};
    QJsonObject doc;
    doc.insert(QStringLiteral("format"), kExtrasFormat);
    doc.insert(QStringLiteral("version"), 1);
    doc.insert(QStringLiteral("texts"), texts);
    return QJsonDocument(doc).toJson(QJsonDocument::Indented);
}

QStringList applyExtras(const QByteArray &json, SettingsRecords &records,
                        const std::vector<QByteArray> &storedTexts)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // A document that fails here or in the next check is passed over as a whole; after that each
    // field is judged by itself.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return {};
    const QJsonObject top = doc.object();
    // A missing version, or one that is not a number, reads as 0 and is refused like any other
    // version but 1.
    if (top.value(QStringLiteral("format")).toString() != kExtrasFormat ||
        top.value(QStringLiteral("version")).toInt() != 1 || !top.value(QStringLiteral("texts")).isObject())
        return {};
    const QJsonObject texts = top.value(QStringLiteral("texts")).toObject();
    QStringList replaced;
    const std::vector<TextField> &fields = textFields();
    // The second bound covers a list shorter than the table, as an incomplete read would leave;
    // fields without stored bytes keep their value.
    for (size_t i = 0; i < fields.size() && i < storedTexts.size(); ++i) {
        const QJsonValue value = texts.value(QLatin1String(fields[i].name));
        // A field without an entry gives an undefined value, which is not a string either, so it
        // is skipped here.
        if (!value.isString())
            continue;
        const QString full = value.toString();
        // Only the lossy form of this very text counts: "?" for "ü", not some other text.
        if (platform::toCp932(full) != storedTexts[i])
            continue;
        fields[i].field(records) = full;
        replaced << QLatin1String(fields[i].name);
    }
    return replaced;
}

void saveRecordsFile(const QString &path, const SettingsRecords &records)
{
    // Built before anything is written, so a failure while building it leaves both files as they
    // were.
    const QByteArray extras = encodeExtras(records);
    // The settings file goes first. If it fails, the old pair stays together. If only the extras
    // fail afterwards, the new settings are already saved, and applyExtras skips each old extra
    // text whose code page 932 form differs from the stored bytes.
    writeFileSafely(path, [&records](QIODevice &device) { writeRecords(device, records); });
    const QString extra = extrasPath(path);
    if (extras.isEmpty()) {
        // A missing extras file is the normal case and no failure. A folder of that name is left
        // alone.
        if (QFileInfo(extra).isFile() && !QFile::remove(extra))
            throw platform::Failure(platform::PathFileAccessFailure);
        return;
    }
    // The device is the memory buffer of writeFileSafely, so this loop finishes before the extras
    // file is replaced.
    writeFileSafely(extra, [&extras](QIODevice &device) {
        qint64 written = 0;
        while (written < extras.size()) {
            const qint64 n = device.write(extras.constData() + written, extras.size() - written);
            if (n <= 0)
                throw platform::Failure(platform::DeviceIoFailure);
            written += n;
        }
    });
}

void loadRecordsFile(const QString &path, SettingsRecords &records)
{
    // Catches an empty path and one that ends in a separator, such as "data/", before the disk is
    // asked.
    if (QFileInfo(path).fileName().isEmpty())
        throw platform::Failure(platform::BadFileNameOrNumber);
    // The whole file is in memory before decoding starts, so a file that cannot be read leaves
    // records unchanged. One that is too short does not: the fields decoded before its end are
    // already replaced.
    const QByteArray bytes =
        platform::readForReading(path, platform::caps::kSettingsFile, {.sayNameTooLong = true});
    std::vector<QByteArray> stored;
    decodeRecords(bytes, records, &stored);
    // Only after a complete read: the extras belong to the whole file.
    const platform::DocumentBytes extras = platform::readDocument(extrasPath(path), kMaxExtrasBytes);
    // Extras are optional, so a failed read is ignored here and the texts from the settings file
    // stand. The names of the replaced fields are not needed.
    if (extras.ok() && !extras.bytes.isEmpty())
        applyExtras(extras.bytes, records, stored);
}

QString failureMessage(const platform::Failure &failure)
{
    return QStringLiteral("エラー Code:") + QString::number(failure.code()) + QStringLiteral("\r\n内容:") +
           failure.description();
}

} // namespace mdlIniIoEx
