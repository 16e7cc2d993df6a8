#pragma once

#include "settingsfile/BoardView.h"
#include "settingsfile/Records.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

class QIODevice;

namespace platform {
class Failure;
}

// The settings file: the eleven blocks of an Options value, back to back, every number
// little-endian, every text an unsigned 16-bit byte count followed by its code page 932 bytes.
// No signature, no version, no padding. The field tables (settingsfile/Fields.h) give the order.
// The windows' side (collecting before a save, applying after a load) lives with the windows;
// this part turns a value into bytes and back and writes the file safely.
namespace mdlIniIoEx {

// Size of a file whose texts are all empty.
constexpr qint64 kEmptyFileSize = 386;
// Offsets in such a file.
constexpr qint64 kCellCountOffset = 246;
constexpr qint64 kFirstCellOffset = 248;

// The file's bytes. A text longer than 65535 bytes in code page 932 throws
// platform::Failure(Overflow).
QByteArray encodeRecords(const SettingsRecords &records);
// Writes the file's bytes to an open device; a device that takes fewer bytes than given throws
// platform::Failure(DeviceIoFailure).
void writeRecords(QIODevice &device, const SettingsRecords &records);

// Reads the blocks in file order into records, field by field, from an open device: the count
// field is read and kept in cellCount, and exactly 23 cell entries follow it. Data that ends
// before the layout does throws platform::Failure(DeviceIoFailure) without reading past the end;
// the fields read until then stay in records. Bytes after the last entry are not read.
// storedTexts, when given, receives the bytes of every text field as stored, in file order.
void readRecords(QIODevice &device, SettingsRecords &records, std::vector<QByteArray> *storedTexts = nullptr);
// The same from bytes.
void decodeRecords(const QByteArray &bytes, SettingsRecords &records,
                   std::vector<QByteArray> *storedTexts = nullptr);

// Where the settings file is written: the program's folder, the separator, the program's base
// name, ".in4"; the per-user configuration folder instead when the program's folder cannot be
// written (platform::ownFilePath). It is read from platform::ownFileToRead(".in4").
QString settingsPath();

// Writes a file through platform::writeDocument: the bytes write() makes go to a temporary file in
// the same folder, which replaces the old file only when everything reached the disk. On any
// failure the old file stays as it was, no temporary file is left, and platform::Failure is
// thrown: PathNotFound when the folder does not exist, PathFileAccessFailure when the place is not
// a regular file or the temporary file cannot be made or cannot replace the old one,
// DeviceIoFailure when writing or flushing fails, BadFileNameOrNumber with its own description
// when the name is longer than the file system allows. A failure thrown by write() is passed on
// before anything is touched.
void writeFileSafely(const QString &path, const std::function<void(QIODevice &)> &write);
// The text fields of the records, in file order, by their field names.
struct TextField {
    const char *name;
    std::function<QString &(SettingsRecords &)> field;
};
const std::vector<TextField> &textFields();

// The file beside the settings file that keeps what the settings file's layout cannot hold: the
// full text of every text field that code page 932 cannot represent (stored there as "?").
// UTF-8 JSON: {"format": "miratos-settings-extra", "version": 1, "texts": {"<field>": "<text>"}},
// and the board's view {"board": {...}} (BoardView.h) when it is not the default.
// Its path is the settings file's path with "x" appended ("miratos.in4x").
QString extrasPath(const QString &settingsFilePath);
// The extras file's bytes for records and the board's view: an entry for every text code page 932
// cannot hold, the view unless it is the default; an empty array when there is nothing to keep.
QByteArray encodeExtras(const SettingsRecords &records, const BoardView &view = {});
// The board's view an extras file holds; the default for an unreadable document or no "board".
BoardView boardViewOfExtras(const QByteArray &json);
// Puts the texts of an extras file into records, each only where the settings file holds that
// text's code page 932 form (storedTexts, as readRecords gives them): a field edited since by
// another program keeps what the settings file says. An unreadable document, an unknown field or a
// value that is not a text changes nothing of it. Returns the names of the fields replaced.
QStringList applyExtras(const QByteArray &json, SettingsRecords &records,
                        const std::vector<QByteArray> &storedTexts);

// The digest of a settings file's bytes that its extras file names it by (SHA-256, hexadecimal).
QString settingsDigest(const QByteArray &settingsBytes);

// Writes the extras file beside path and then records to path, both with writeFileSafely, so that
// a reader sees the old pair or the new one whenever the save is cut short: the extras file keeps
// the part of the new settings file under its digest ("settings") and the part of the settings
// file it replaces under "previous"; an extras file with nothing left to keep is removed after the
// new settings file is in place. A failure of either throws.
void saveRecordsFile(const QString &path, const SettingsRecords &records, const BoardView &view = {});

// Reads path, at most platform::caps::kSettingsFile bytes, into records. A missing file throws
// FileNotFound, an unusable or too long name BadFileNameOrNumber, a missing folder PathNotFound,
// anything that is not a readable regular file within the cap (a folder, a FIFO, a device, no
// permission) PathFileAccessFailure without being read or waited on; then as readRecords.
// After a complete read the texts of the extras file beside it are applied (applyExtras) and, when
// view is given, the board's view it holds is put there: the part kept for this settings file's
// digest (or the one part of an older program's extras file, which names no digest), each text
// as applyExtras accepts it. The extras of another settings file (one edited elsewhere), a
// missing, unreadable or damaged extras file are passed over (the view then is the default).
void loadRecordsFile(const QString &path, SettingsRecords &records, BoardView *view = nullptr);

// The text of the settings failure message: "エラー Code:" code CR LF "内容:" description.
QString failureMessage(const platform::Failure &failure);

} // namespace mdlIniIoEx
