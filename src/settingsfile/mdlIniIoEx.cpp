#include "settingsfile/mdlIniIoEx.h"

#include "settingsfile/Fields.h"

#include "platform/Cp932.h"
#include "platform/Documents.h"
#include "platform/Failure.h"
#include "platform/SafeWrite.h"
#include "platform/Files.h"
#include "platform/OwnFiles.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <cstring>

namespace mdlIniIoEx {

namespace {

// Appends fields in the file's encodings.
class Writer {
public:
    Writer() { m_bytes.reserve(512); }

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
    void text(const QString &s)
    {
        const QByteArray bytes = platform::toCp932(s);
        // Checked before the cast, which would store a length of 65536 as 0 and make a reader take
        // the text's bytes for the next fields.
        if (bytes.size() > 0xFFFF)
            throw platform::Failure(platform::Overflow);
        char b[2];
        qToLittleEndian(static_cast<quint16>(bytes.size()), b);
        m_bytes.append(b, 2);
        m_bytes.append(bytes);
    }

    QByteArray take() { return std::move(m_bytes); }

    // The field tables' forms.
    using Field = settingsfields::Field;
    void check(Field, qint16 v) { integer(v); }
    void choice(Field, qint16 v) { integer(v); }
    void list(Field, qint16 v) { integer(v); }
    void integer(Field, qint16 v) { integer(v); }
    // The value passed in is ignored, so an odd count taken over from a loaded file is not carried
    // into the next save.
    void cellCount(Field, qint16) { integer(kDegitCellCount); }
    void colour(Field, qint32 v) { longValue(v); }
    void longValue(Field, qint32 v) { longValue(v); }
    void text(Field, const QString &v) { text(v); }

private:
    QByteArray m_bytes;
};

// Takes fields from a device, never asking for more than a field holds and failing as soon as
// the data ends.
class Reader {
public:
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
        // Unsigned, so the prefix FF FF means 65535 bytes rather than -1. With 0 nothing is read
        // and an empty entry is still stored, which keeps the later texts at their positions.
        const quint16 size = qFromLittleEndian<quint16>(b);
        QByteArray bytes(size, Qt::Uninitialized);
        take(bytes.data(), size);
        if (m_storedTexts)
            m_storedTexts->push_back(bytes);
        return platform::fromCp932(bytes);
    }

    // The field tables' forms.
    using Field = settingsfields::Field;
    void check(Field, qint16 &v) { v = integer(); }
    void choice(Field, qint16 &v) { v = integer(); }
    void list(Field, qint16 &v) { v = integer(); }
    void integer(Field, qint16 &v) { v = integer(); }
    // The count says nothing about what follows: there are always 23 entries.
    void cellCount(Field, qint16 &v) { v = integer(); }
    void colour(Field, qint32 &v) { v = longValue(); }
    void longValue(Field, qint32 &v) { v = longValue(); }
    void text(Field, QString &v) { v = text(); }

private:
    void take(char *out, qint64 size)
    {
        qint64 got = 0;
        // A read may deliver less than asked for, so it repeats until the field is complete. 0
        // counts as a failure just as -1 does; otherwise the loop would not end when the data
        // does.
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

} // namespace

QByteArray encodeRecords(const SettingsRecords &r)
{
    Writer w;
    settingsfields::visit(w, r);
    return w.take();
}

void writeRecords(QIODevice &device, const SettingsRecords &records)
{
    // Encoding ends before the first write, so a text that is too long throws with the device
    // untouched.
    const QByteArray bytes = encodeRecords(records);
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = device.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            throw platform::Failure(platform::DeviceIoFailure);
        written += n;
    }
}

void readRecords(QIODevice &device, SettingsRecords &records, std::vector<QByteArray> *storedTexts)
{
    // Entries left from an earlier read would shift the positions that applyExtras relies on.
    if (storedTexts)
        storedTexts->clear();
    Reader r(device, storedTexts);
    // Fields are replaced one by one as they arrive: if the data ends early, those already read
    // keep their new values and the rest their old ones.
    settingsfields::visit(r, records);
}

void decodeRecords(const QByteArray &bytes, SettingsRecords &records, std::vector<QByteArray> *storedTexts)
{
    QBuffer buffer;
    // QBuffer ignores setData() once it is open, so the data goes in first.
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
    const platform::WriteStatus status = platform::writeDocument(path, buffer.data());
    if (!status.ok())
        throw platform::Failure(platform::failureCodeOf(status.error),
                                platform::writeFailureDescription(status));
}

namespace {

// Hands each text field of the tables to a function, with its name, in file order.
template <class F> class TextVisitor {
public:
    explicit TextVisitor(F f)
        : m_f(std::move(f))
    {
    }
    using Field = settingsfields::Field;
    template <class T> void check(Field, T &) {}
    template <class T> void choice(Field, T &) {}
    template <class T> void list(Field, T &) {}
    template <class T> void integer(Field, T &) {}
    template <class T> void cellCount(Field, T &) {}
    template <class T> void colour(Field, T &) {}
    template <class T> void longValue(Field, T &) {}
    void text(Field f, QString &v) { m_f(f.name, v); }

private:
    F m_f;
};

// The n-th text field of the records.
QString &nthText(SettingsRecords &records, size_t n)
{
    QString *found = nullptr;
    size_t i = 0;
    // Counts texts from 0: for n = 1 the first text, FareDataFolder, raises i to 1 and
    // TapeDataFolder then matches. The walk runs on to the end, but i has moved past n, so found
    // stays put.
    TextVisitor visitor([&](const char *, QString &v) {
        if (i++ == n)
            found = &v;
    });
    settingsfields::visit(visitor, records);
    Q_ASSERT(found);
    return *found;
}

} // namespace

const std::vector<TextField> &textFields()
{
    // In file order, so that the n-th entry is the n-th text that readRecords meets.
    static const std::vector<TextField> fields = [] {
        std::vector<TextField> list;
        SettingsRecords any;
        TextVisitor visitor([&](const char *name, QString &) {
            const size_t n = list.size();
            // n is captured by value, being the position this entry is about to take; the accessor
            // walks the tables anew in whichever records it is given.
            list.push_back({name, [n](SettingsRecords &r) -> QString & { return nthText(r, n); }});
        });
        settingsfields::visit(visitor, any);
        return list;
    }();
    return fields;
}

namespace {

const QString kExtrasFormat = QStringLiteral("miratos-settings-extra");
// Seventeen texts of at most 65535 code page 932 bytes each, a character CP932 cannot hold taking
// at most four UTF-8 bytes, with room for JSON escapes: anything larger is not ours.
constexpr qint64 kMaxExtrasBytes = 16 * 1024 * 1024;

} // namespace

QString extrasPath(const QString &settingsFilePath)
{
    return settingsFilePath + QLatin1Char('x');
}

namespace {

// The texts and the view of one settings file, as an extras file keeps them; empty when there is
// nothing to keep.
QJsonObject extrasOf(const SettingsRecords &records, const BoardView &view)
{
    SettingsRecords copy = records;
    QJsonObject texts;
    for (const TextField &f : textFields()) {
        const QString &text = f.field(copy);
        if (platform::firstNonCp932(text) >= 0)
            texts.insert(QLatin1String(f.name), text);
    }
    if (texts.isEmpty() && view.isDefault())
        return {};
    QJsonObject doc;
    doc.insert(QStringLiteral("texts"), texts);
    if (!view.isDefault())
        doc.insert(QStringLiteral("board"), boardViewJson(view));
    return doc;
}

QJsonObject extrasDocument(const QJsonObject &current)
{
    QJsonObject doc = current;
    doc.insert(QStringLiteral("format"), kExtrasFormat);
    doc.insert(QStringLiteral("version"), 1);
    if (!doc.contains(QStringLiteral("texts")))
        doc.insert(QStringLiteral("texts"), QJsonObject());
    return doc;
}

// The extras file's top object when it is one of ours, empty otherwise.
QJsonObject extrasTop(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return {};
    const QJsonObject top = doc.object();
    if (top.value(QStringLiteral("format")).toString() != kExtrasFormat ||
        top.value(QStringLiteral("version")).toInt() != 1)
        return {};
    return top;
}

const QString kSettingsKey = QStringLiteral("settings");
const QString kPreviousKey = QStringLiteral("previous");

// The part of an extras file that belongs to the settings file with this digest: the current one,
// or the one before it (a save killed between its two renames); for a file that names no settings
// file (an older program's), the current one; nothing
// when neither part matches (the settings file was edited elsewhere, or the pair is not one).
QJsonObject extrasFor(const QJsonObject &top, const QString &digest)
{
    if (!top.contains(kSettingsKey))
        return top;
    if (top.value(kSettingsKey).toString() == digest)
        return top;
    const QJsonObject previous = top.value(kPreviousKey).toObject();
    if (previous.value(kSettingsKey).toString() == digest)
        return previous;
    return {};
}

// Puts the texts of part into records, each only where the settings file holds its lossy form.
QStringList applyTexts(const QJsonObject &part, SettingsRecords &records,
                       const std::vector<QByteArray> &storedTexts);

} // namespace

QString settingsDigest(const QByteArray &settingsBytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(settingsBytes, QCryptographicHash::Sha256).toHex());
}

QByteArray encodeExtras(const SettingsRecords &records, const BoardView &view)
{
    const QJsonObject current = extrasOf(records, view);
    if (current.isEmpty())
        return {};
    return QJsonDocument(extrasDocument(current)).toJson(QJsonDocument::Indented);
}

BoardView boardViewOfExtras(const QByteArray &json)
{
    return boardViewFrom(extrasTop(json).value(QStringLiteral("board")).toObject());
}

QStringList applyExtras(const QByteArray &json, SettingsRecords &records,
                        const std::vector<QByteArray> &storedTexts)
{
    return applyTexts(extrasTop(json), records, storedTexts);
}

namespace {

// Whether stored is text's code page 932 form. Converted one character at a time, stopping at the
// first difference: a long text of characters code page 932 cannot hold costs no more than any
// other (converting it whole makes iconv redo the rest of the text at every such character).
bool isCp932FormOf(const QString &text, const QByteArray &stored)
{
    if (stored.size() < text.size() / 2 || stored.size() > 2 * text.size())
        return false;
    qsizetype at = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = platform::toCp932(text.mid(i, len));
        if (at + bytes.size() > stored.size() ||
            std::memcmp(stored.constData() + at, bytes.constData(), static_cast<size_t>(bytes.size())) != 0)
            return false;
        at += bytes.size();
        i += len;
    }
    return at == stored.size();
}

QStringList applyTexts(const QJsonObject &top, SettingsRecords &records,
                       const std::vector<QByteArray> &storedTexts)
{
    if (!top.value(QStringLiteral("texts")).isObject())
        return {};
    const QJsonObject texts = top.value(QStringLiteral("texts")).toObject();
    QStringList replaced;
    const std::vector<TextField> &fields = textFields();
    for (size_t i = 0; i < fields.size() && i < storedTexts.size(); ++i) {
        const QJsonValue value = texts.value(QLatin1String(fields[i].name));
        if (!value.isString())
            continue;
        const QString full = value.toString();
        // Only the lossy form of this very text counts: "?" for "ü", not some other text.
        if (!isCp932FormOf(full, storedTexts[i]))
            continue;
        fields[i].field(records) = full;
        replaced << QLatin1String(fields[i].name);
    }
    return replaced;
}

} // namespace

void saveRecordsFile(const QString &path, const SettingsRecords &records, const BoardView &view)
{
    // The two files change together: the extras file is written first and keeps, beside the new
    // settings file's part, the part of the settings file it replaces, each under its settings
    // file's digest. A reader after a kill between the renames finds the old settings file and its
    // old part; after the second rename, the new pair. An extras file with nothing left to keep
    // goes only after the new settings file is in place.
    const QByteArray settingsBytes = encodeRecords(records);
    const QString digest = settingsDigest(settingsBytes);
    const QString extra = extrasPath(path);
    QJsonObject current = extrasOf(records, view);
    const bool extrasLeft = QFileInfo(extra).isFile();
    if (!current.isEmpty() || extrasLeft) {
        QJsonObject doc = extrasDocument(current);
        doc.insert(kSettingsKey, digest);
        const platform::DocumentBytes old = platform::readDocument(path, platform::caps::kSettingsFile);
        if (old.ok()) {
            SettingsRecords before;
            BoardView beforeView;
            try {
                loadRecordsFile(path, before, &beforeView);
                QJsonObject previous = extrasOf(before, beforeView);
                previous.insert(kSettingsKey, settingsDigest(old.bytes));
                doc.insert(kPreviousKey, previous);
            } catch (const platform::Failure &) {
                // A settings file a reader cannot take has no part to keep.
            }
        }
        const QByteArray extras = QJsonDocument(doc).toJson(QJsonDocument::Indented);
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
    writeFileSafely(path, [&settingsBytes](QIODevice &device) {
        if (device.write(settingsBytes) != settingsBytes.size())
            throw platform::Failure(platform::DeviceIoFailure);
    });
    if (current.isEmpty() && QFileInfo(extra).isFile() && !QFile::remove(extra))
        throw platform::Failure(platform::PathFileAccessFailure);
}

void loadRecordsFile(const QString &path, SettingsRecords &records, BoardView *view)
{
    if (QFileInfo(path).fileName().isEmpty())
        throw platform::Failure(platform::BadFileNameOrNumber);
    const QByteArray bytes =
        platform::readForReading(path, platform::caps::kSettingsFile, {.sayNameTooLong = true});
    std::vector<QByteArray> stored;
    decodeRecords(bytes, records, &stored);
    // Only after a complete read: the extras belong to the whole file, and only the part kept
    // for these very bytes.
    const platform::DocumentBytes extras = platform::readDocument(extrasPath(path), kMaxExtrasBytes);
    const QString digest = settingsDigest(bytes);
    const QJsonObject part =
        extras.ok() && !extras.bytes.isEmpty() ? extrasFor(extrasTop(extras.bytes), digest) : QJsonObject();
    applyTexts(part, records, stored);
    if (view)
        *view = boardViewFrom(part.value(QStringLiteral("board")).toObject());
}

QString failureMessage(const platform::Failure &failure)
{
    return QStringLiteral("エラー Code:") + QString::number(failure.code()) + QStringLiteral("\r\n内容:") +
           failure.description();
}

} // namespace mdlIniIoEx
