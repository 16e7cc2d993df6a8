// The settings file's bytes: the layout of every block, reading and writing, damaged files.

#include "TestSupport.h"
#include "test_settingsfile_support.h"

#include "platform/Cp932.h"
#include "platform/Failure.h"
#include "settingsfile/Fields.h"
#include "settingsfile/mdlIniIoEx.h"

#include <QBuffer>
#include <QFile>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using mdlIniIoEx::SettingsRecords;

namespace {

// One field of the layout: its offset in a file whose texts are all empty, its kind and the
// value a first save writes when nothing was changed.
enum class Kind { Integer, Long, Text };
// Offsets hold only while each text is empty and takes just its two count bytes. Content in a text
// moves the fields after it by its byte length, so a test that fills one must add that shift
// itself.
struct Field {
    int offset;
    Kind kind;
    // Signed, because Integer fields are compared as 16-bit signed numbers: -1 here stands for the
    // bytes FF FF.
    qint64 value; // unused for texts
    // Compared with the names the field tables and textFields() report, so the spelling is part of
    // what is tested.
    const char *name;
};

// clang-format off
const Field kFields[] = {
    {.offset = 0, .kind = Kind::Text, .value = 0, .name = "FareDataFolder"}, {.offset = 2, .kind = Kind::Text, .value = 0, .name = "TapeDataFolder"},
    {.offset = 4, .kind = Kind::Integer, .value = 1, .name = "AutoSeiriNum"},
    {.offset = 6, .kind = Kind::Long, .value = 0x00FFFFFF, .name = "SeiriNumColorOff"}, {.offset = 10, .kind = Kind::Long, .value = 0x00C0FFC0, .name = "SeiriNumColorOn1"},
    {.offset = 14, .kind = Kind::Long, .value = 0x00C0FFC0, .name = "SeiriNumColorOn2"},
    {.offset = 18, .kind = Kind::Integer, .value = 0, .name = "SeiriNumStyle"}, {.offset = 20, .kind = Kind::Integer, .value = 0, .name = "SeiriNumZero"},
    {.offset = 22, .kind = Kind::Integer, .value = -1, .name = "PanelAuto"}, {.offset = 24, .kind = Kind::Integer, .value = 0, .name = "PanelEach"},
    {.offset = 26, .kind = Kind::Integer, .value = -1, .name = "PanelOffBuiltin"}, {.offset = 28, .kind = Kind::Integer, .value = 0, .name = "PanelOffUser"},
    {.offset = 30, .kind = Kind::Integer, .value = -1, .name = "PanelOn1Builtin"}, {.offset = 32, .kind = Kind::Integer, .value = 0, .name = "PanelOn1User"},
    {.offset = 34, .kind = Kind::Integer, .value = -1, .name = "PanelOn2Builtin"}, {.offset = 36, .kind = Kind::Integer, .value = 0, .name = "PanelOn2User"},
    {.offset = 38, .kind = Kind::Text, .value = 0, .name = "PanelOffFile"}, {.offset = 40, .kind = Kind::Text, .value = 0, .name = "PanelOn1File"}, {.offset = 42, .kind = Kind::Text, .value = 0, .name = "PanelOn2File"},
    {.offset = 44, .kind = Kind::Long, .value = 0x00808080, .name = "DegitBackColor"}, {.offset = 48, .kind = Kind::Long, .value = 0x00969696, .name = "DegitBaseColor"},
    {.offset = 52, .kind = Kind::Long, .value = 0x0072D2F8, .name = "DegitLitColor"},
    {.offset = 56, .kind = Kind::Integer, .value = 0, .name = "InfoStopShow"}, {.offset = 58, .kind = Kind::Integer, .value = 0, .name = "InfoStopCell"},
    {.offset = 60, .kind = Kind::Integer, .value = 0, .name = "InfoStopFromZero"}, {.offset = 62, .kind = Kind::Integer, .value = 0, .name = "InfoSeiriShow"},
    {.offset = 64, .kind = Kind::Integer, .value = 0, .name = "InfoSeiriCell"}, {.offset = 66, .kind = Kind::Integer, .value = 0, .name = "InfoKeitouShow"},
    {.offset = 68, .kind = Kind::Integer, .value = 0, .name = "InfoKeitouCell"}, {.offset = 70, .kind = Kind::Integer, .value = 0, .name = "InfoColumnShow"},
    {.offset = 72, .kind = Kind::Integer, .value = 0, .name = "InfoColumnIndex"}, {.offset = 74, .kind = Kind::Integer, .value = 0, .name = "InfoColumnCell"},
    {.offset = 76, .kind = Kind::Long, .value = 0x00808080, .name = "ChimeiBackColor"}, {.offset = 80, .kind = Kind::Long, .value = 0x0000FFFF, .name = "ChimeiForeColor"},
    {.offset = 84, .kind = Kind::Integer, .value = -1, .name = "ChimeiFontMode"}, {.offset = 86, .kind = Kind::Integer, .value = 0, .name = "ChimeiBold"},
    {.offset = 88, .kind = Kind::Integer, .value = -1, .name = "TsugiwaModeIndex"}, {.offset = 90, .kind = Kind::Long, .value = 0x0000FFFF, .name = "TsugiwaColorValue"},
    {.offset = 94, .kind = Kind::Integer, .value = -1, .name = "TsugiwaFontIndex"}, {.offset = 96, .kind = Kind::Integer, .value = 0, .name = "TsugiwaBoldCheck"},
    {.offset = 98, .kind = Kind::Text, .value = 0, .name = "SndKeitou"}, {.offset = 100, .kind = Kind::Text, .value = 0, .name = "SndReset"},
    {.offset = 102, .kind = Kind::Integer, .value = -1, .name = "StepSndAlways"}, {.offset = 104, .kind = Kind::Integer, .value = 0, .name = "StepSndByColumn"},
    {.offset = 106, .kind = Kind::Integer, .value = 0, .name = "StepSndSync"}, {.offset = 108, .kind = Kind::Integer, .value = -1, .name = "StepSndAsync"},
    {.offset = 110, .kind = Kind::Text, .value = 0, .name = "StepSnd"}, {.offset = 112, .kind = Kind::Integer, .value = 0, .name = "StepSndColumn"},
    {.offset = 114, .kind = Kind::Text, .value = 0, .name = "StepSnd1"}, {.offset = 116, .kind = Kind::Text, .value = 0, .name = "StepSnd2"}, {.offset = 118, .kind = Kind::Text, .value = 0, .name = "StepSnd3"},
    {.offset = 120, .kind = Kind::Integer, .value = -1, .name = "TapeSndAlways"}, {.offset = 122, .kind = Kind::Integer, .value = 0, .name = "TapeSndByFlag"},
    {.offset = 124, .kind = Kind::Integer, .value = -1, .name = "TapeSndSync"}, {.offset = 126, .kind = Kind::Integer, .value = 0, .name = "TapeSndAsync"},
    {.offset = 128, .kind = Kind::Text, .value = 0, .name = "TapeSnd"}, {.offset = 130, .kind = Kind::Text, .value = 0, .name = "TapeSnd1"}, {.offset = 132, .kind = Kind::Text, .value = 0, .name = "TapeSnd2"},
    {.offset = 134, .kind = Kind::Text, .value = 0, .name = "TapeSnd3"},
    {.offset = 136, .kind = Kind::Integer, .value = 0, .name = "UseSeiriPrev"}, {.offset = 138, .kind = Kind::Text, .value = 0, .name = "SeiriPlgFile"},
    {.offset = 140, .kind = Kind::Integer, .value = -1, .name = "DateEachPrint"}, {.offset = 142, .kind = Kind::Integer, .value = 0, .name = "DateAtKeitou"},
    {.offset = 144, .kind = Kind::Integer, .value = 0, .name = "DateFixed"}, {.offset = 146, .kind = Kind::Text, .value = 0, .name = "FixedDate"},
    {.offset = 148, .kind = Kind::Integer, .value = 0, .name = "EntryPanel"}, {.offset = 150, .kind = Kind::Long, .value = 1, .name = "ScrollSpeedValue"},
    {.offset = 154, .kind = Kind::Long, .value = 0, .name = "ScrollWaitValue"}, {.offset = 158, .kind = Kind::Integer, .value = 0, .name = "NightFare"},
    {.offset = 160, .kind = Kind::Integer, .value = 0, .name = "PreviewOpen"},
    {.offset = 162, .kind = Kind::Long, .value = settingstest::kGoldenCtlLeft, .name = "CtlLeft"}, {.offset = 166, .kind = Kind::Long, .value = settingstest::kGoldenCtlTop, .name = "CtlTop"},
    {.offset = 170, .kind = Kind::Long, .value = 0, .name = "PanelLeft"}, {.offset = 174, .kind = Kind::Long, .value = 0, .name = "PanelTop"},
};
// clang-format on

qint64 readLe(const QByteArray &bytes, qsizetype at, int size)
{
    // Built up in an unsigned value, so that shifting a set top bit is well defined; the sign is
    // applied only at the end.
    quint32 v = 0;
    // Starts with the last byte, the most significant one: 17 00 gives 0 first, then 0x17, which
    // is 23. The cast to quint8 keeps a byte above 7F from being sign-extended into the higher
    // bits.
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | static_cast<quint8>(bytes[at + i]);
    // Narrowing brings the sign back: FF FF is 65535 in v and -1 as qint16. Any size other than 2
    // is treated as four bytes.
    return size == 2 ? static_cast<qint16>(v) : static_cast<qint32>(v);
}

// The records of a first save with nothing changed: the defaults, the dialog's date and the
// window positions of the golden file.
SettingsRecords firstSaveRecords()
{
    // The window positions come from the same constants as the CtlLeft and CtlTop rows of kFields,
    // so the table and these records change together.
    SettingsRecords r;
    r.seirikenInfo.FixedDate = settingstest::kGoldenDate;
    r.ctrlDataInfo.CtlLeft = settingstest::kGoldenCtlLeft;
    r.ctrlDataInfo.CtlTop = settingstest::kGoldenCtlTop;
    return r;
}

// Returns an empty array when the file can't be opened, so the comparison in the caller fails as
// well as the expectation here.
QByteArray goldenFile()
{
    QFile file(QStringLiteral(MIRATOS_TEST_DATA_DIR "/first_save.in4"));
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and doesn't
    // compile in a function that returns one.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Turns the outcome of a decode into a number: the code of the platform::Failure, or 0 when
// decoding finished. The records are the caller's, so what was read before a failure can still be
// looked at.
int readFailureCode(const QByteArray &bytes, SettingsRecords &r)
{
    try {
        mdlIniIoEx::decodeRecords(bytes, r);
    } catch (const platform::Failure &f) {
        return f.code();
    }
    return 0;
}

} // namespace

TEST(SettingsLayout, FirstSaveHasEveryFieldAtItsOffset)
{
    const QByteArray bytes = mdlIniIoEx::encodeRecords(firstSaveRecords());
    // 386 bytes for the bare layout plus the 10 characters of the date. Fatal, because readLe
    // indexes the array without checking its length.
    ASSERT_EQ(bytes.size(), 396);

    // Only the date has content: every later offset moves by its 10 bytes.
    qint64 covered = 0;
    for (const Field &f : kFields) {
        SCOPED_TRACE(f.name);
        // The date's own count stays at 146, so only offsets above it move: EntryPanel goes from
        // 148 to 158.
        const qsizetype at = f.offset + (f.offset > 146 ? 10 : 0);
        switch (f.kind) {
        case Kind::Integer:
            EXPECT_EQ(readLe(bytes, at, 2), f.value);
            covered += 2;
            break;
        case Kind::Long:
            EXPECT_EQ(readLe(bytes, at, 4), f.value);
            covered += 4;
            break;
        case Kind::Text:
            if (f.offset == 146) {
                // The literal is split because the escape \x00 would otherwise take the digits of
                // 2024 as more hex digits. The length 12 is given because the second byte is a
                // null, which would end a plain C string.
                EXPECT_EQ(bytes.mid(at, 12), QByteArray("\x0A\x00"
                                                        "2024/03/05",
                                                        12));
                covered += 12;
            } else {
                // An empty text is a count of zero with nothing after it, not even a terminator.
                EXPECT_EQ(bytes.mid(at, 2), QByteArray(2, '\0'));
                covered += 2;
            }
            break;
        }
    }
    // Custom colours 178..245, all 0.
    for (int i = 0; i < kCustColorCount; ++i)
        EXPECT_EQ(readLe(bytes, 188 + 4 * i, 4), 0) << "custom colour " << i;
    // 17 colours of four bytes, 68 in all. They start at 188 here, which is 178 plus the date's 10
    // bytes.
    covered += 4 * kCustColorCount;
    // The count field at 256-257 reads 17 00; the first cell entry follows it at 258.
    EXPECT_EQ(bytes.mid(256, 2), QByteArray("\x17\x00", 2));
    covered += 2;
    // An entry is three 16-bit values, all 0 by default. Cell numbers start at 1, so cell 23
    // begins at 258 + 132 = 390 and ends with the file.
    for (int n = 1; n <= 23; ++n)
        EXPECT_EQ(bytes.mid(258 + 6 * (n - 1), 6), QByteArray(6, '\0')) << "cell " << n;
    covered += 6 * 23;
    // 188 bytes of table fields and date, 68 of colours, 2 of count and 138 of cells make 396. A
    // field missing from kFields leaves the sum short.
    EXPECT_EQ(covered, bytes.size());
}

TEST(SettingsLayout, FirstSaveMatchesTheSavedFile)
{
    // Compares against bytes stored on disk, so a changed default fails here even if the encoder
    // itself still works as before.
    EXPECT_EQ(mdlIniIoEx::encodeRecords(firstSaveRecords()), goldenFile());
}

TEST(SettingsLayout, EmptyTextsGiveTheBareLayout)
{
    // The date is empty too, unlike in firstSaveRecords, so no offset is shifted and the constants
    // for the bare layout can be used as they are.
    const QByteArray bytes = mdlIniIoEx::encodeRecords(SettingsRecords{});
    ASSERT_EQ(bytes.size(), mdlIniIoEx::kEmptyFileSize);
    EXPECT_EQ(readLe(bytes, mdlIniIoEx::kCellCountOffset, 2), 23);
}

TEST(SettingsLayout, TextsAreCp932WithTheirByteCount)
{
    // The stored bytes include the two-byte count in front of the text.
    struct Case {
        QString text;
        QByteArray stored;
    };
    // The count is in bytes, not characters: the two kanji of the first case count 4, while the
    // five half-width katakana of the third take one byte each and count 5. The last case takes
    // its text bytes from toCp932, so only its count of 6 is written out independently.
    const Case cases[] = {
        {.text = QStringLiteral("系統"), .stored = QByteArray("\x04\x00\x8C\x6E\x93\x9D", 6)},
        {.text = QStringLiteral("C:\\Fare"),
         .stored = QByteArray("\x07\x00"
                              "C:\\Fare",
                              9)},
        {.text = QStringLiteral("ｽｸﾛｰﾙ"), .stored = QByteArray("\x05\x00\xBD\xB8\xDB\xB0\xD9", 7)},
        {.text = QStringLiteral("①～髙"),
         .stored = QByteArray("\x06\x00", 2) + platform::toCp932(QStringLiteral("①～髙"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        SettingsRecords r;
        r.folderInfo.FareDataFolder = c.text;
        const QByteArray bytes = mdlIniIoEx::encodeRecords(r);
        // The fare folder is the first field of the file, so its count and bytes are found at the
        // very start.
        EXPECT_EQ(bytes.left(c.stored.size()), c.stored);
        // The bare size already includes this text's count, hence the 2 taken off: the first case
        // gives 386 + 6 - 2 = 390.
        EXPECT_EQ(bytes.size(), mdlIniIoEx::kEmptyFileSize + c.stored.size() - 2);

        SettingsRecords back;
        mdlIniIoEx::decodeRecords(bytes, back);
        EXPECT_EQ(back.folderInfo.FareDataFolder, c.text);
    }
}

TEST(SettingsLayout, TextTooLongForItsCountIsRefused)
{
    SettingsRecords r;
    // As a number of characters, 32768 would fit in the count. Only the byte length is too large,
    // by one more than the 65535 that 16 bits can hold.
    r.soundInfo.StepSnd = QString(0x8000, QChar(0x7CFB)); // 65536 bytes in code page 932
    try {
        mdlIniIoEx::encodeRecords(r);
        FAIL() << "no failure";
    } catch (const platform::Failure &f) {
        EXPECT_EQ(f.code(), platform::Overflow);
    }
    // The largest length that still fits, with one byte per character. It also shows that the
    // count is not limited to the positive range of a signed 16-bit number.
    r.soundInfo.StepSnd = QString(0xFFFF, QLatin1Char('a'));
    EXPECT_EQ(mdlIniIoEx::encodeRecords(r).size(), mdlIniIoEx::kEmptyFileSize + 0xFFFF);
}

TEST(SettingsRead, EveryFieldRoundTrips)
{
    // Changed values are needed here: a field that was dropped on the way would keep its default
    // in the fresh record, and with default input that would go unnoticed.
    const SettingsRecords r = settingstest::everyFieldChanged();
    const QByteArray bytes = mdlIniIoEx::encodeRecords(r);
    SettingsRecords back;
    mdlIniIoEx::decodeRecords(bytes, back);
    EXPECT_TRUE(back == r);
    // Reading is field by field into the same places, not a copy of a neighbour.
    EXPECT_EQ(mdlIniIoEx::encodeRecords(back), bytes);
}

TEST(SettingsRead, TheCountFieldIsIgnored)
{
    SettingsRecords r = settingstest::everyFieldChanged();
    const QByteArray good = mdlIniIoEx::encodeRecords(r);
    // Counted back from the end, because the filled texts move everything before this point. The
    // count is followed by 23 entries of 6 bytes, so it starts 140 bytes before the end.
    const qsizetype countAt = good.size() - 2 - 6 * 23;
    // Covers counts below, just beside and above the real 23, and a negative one. None of them may
    // change how many cells are read.
    for (int count : {0, 1, 22, 24, 100, -1, 32767}) {
        SCOPED_TRACE(count);
        QByteArray bytes = good;
        bytes.replace(countAt, 2, testsupport::le16(count));
        SettingsRecords back;
        mdlIniIoEx::decodeRecords(bytes, back);
        // The number from the file is kept in the record, but it doesn't steer the reading.
        EXPECT_EQ(back.cellCount, static_cast<qint16>(count));
        EXPECT_TRUE(back.degitCellInfo == r.degitCellInfo);
        // A save writes 23 again.
        EXPECT_EQ(mdlIniIoEx::encodeRecords(back), good);
    }
}

TEST(SettingsRead, BytesAfterTheLastCellAreNotRead)
{
    const QByteArray good = mdlIniIoEx::encodeRecords(settingstest::everyFieldChanged());
    QBuffer buffer;
    // The data is set before opening, since QBuffer ignores setData while it is open.
    buffer.setData(good + QByteArray("extra"));
    buffer.open(QIODevice::ReadOnly);
    SettingsRecords back;
    mdlIniIoEx::readRecords(buffer, back);
    // The position shows that the five extra bytes were left unread; comparing the records alone
    // could not tell.
    EXPECT_EQ(buffer.pos(), good.size());
    EXPECT_TRUE(back == settingstest::everyFieldChanged());
}

// A file that ends before the layout does is a read failure at every length, and the reader
// stops at the end of the data.
TEST(SettingsRead, ShortFilesAreReadFailures)
{
    const QByteArray good = mdlIniIoEx::encodeRecords(settingstest::everyFieldChanged());
    // Stops one short of the full size, which is the first length that reads without a failure.
    // Length 0, an empty file, is included.
    for (qsizetype size = 0; size < good.size(); ++size) {
        SettingsRecords back;
        QBuffer buffer;
        buffer.setData(good.left(size));
        buffer.open(QIODevice::ReadOnly);
        try {
            mdlIniIoEx::readRecords(buffer, back);
            // Non-fatal, so the remaining lengths are still tried after one goes wrong.
            ADD_FAILURE() << "no failure at size " << size;
        } catch (const platform::Failure &f) {
            EXPECT_EQ(f.code(), platform::DeviceIoFailure) << size;
            EXPECT_FALSE(f.description().isEmpty());
        }
        // Also holds when the cut falls inside a field: the bytes that are left are consumed
        // before the failure is raised.
        EXPECT_EQ(buffer.pos(), size);
    }
}

TEST(SettingsRead, DamagedTextLengths)
{
    // Made from default records, so the offsets of kFields apply directly and the counts that get
    // overwritten are 0 beforehand.
    const QByteArray good = mdlIniIoEx::encodeRecords(SettingsRecords{});
    struct Case {
        const char *name;
        qsizetype at; // offset of a text's byte count
        int count;
        int expectedCode; // 0: reads
    };
    // With 386 bytes, 238 follow the count at 146. A count of 238 lets the date itself be read,
    // and the failure comes at EntryPanel, which finds nothing left. In the last case the text
    // takes the three date choices at 140 to 145. The date's count is then read at 152, from the
    // zero upper half of ScrollSpeedValue, and reading goes on six bytes out of step until the
    // data runs out.
    const Case cases[] = {
        {.name = "first text runs past the end",
         .at = 0,
         .count = 0xFFFF,
         .expectedCode = platform::DeviceIoFailure},
        {.name = "last text runs past the end",
         .at = 146,
         .count = 400,
         .expectedCode = platform::DeviceIoFailure},
        {.name = "text swallowing exactly the rest",
         .at = 146,
         .count = static_cast<int>(good.size() - 148),
         .expectedCode = platform::DeviceIoFailure},
        {.name = "text one byte longer than the rest",
         .at = 0,
         .count = static_cast<int>(good.size() - 1),
         .expectedCode = platform::DeviceIoFailure},
        {.name = "text taking bytes of later fields, file then too short",
         .at = 138,
         .count = 6,
         .expectedCode = platform::DeviceIoFailure},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = good;
        // Two bytes replace two bytes, so the file keeps its length and only the meaning of what
        // follows changes.
        bytes.replace(c.at, 2, testsupport::le16(c.count));
        SettingsRecords back;
        EXPECT_EQ(readFailureCode(bytes, back), c.expectedCode);
    }
}

// Decoding writes straight into the caller's records and doesn't undo anything on failure. A
// caller that must keep its old values has to decode into a separate record first.
TEST(SettingsRead, FieldsReadBeforeAFailureStay)
{
    SettingsRecords r = settingstest::everyFieldChanged();
    QByteArray bytes = mdlIniIoEx::encodeRecords(r);
    bytes.truncate(bytes.size() - 1); // the last cell's FillZero is cut
    SettingsRecords back;
    EXPECT_EQ(readFailureCode(bytes, back), platform::DeviceIoFailure);
    EXPECT_TRUE(back.soundInfo == r.soundInfo);
    EXPECT_TRUE(back.custColors == r.custColors);
    EXPECT_EQ(back.degitCellInfo[23].ZeroMode, r.degitCellInfo[23].ZeroMode);
    // One of the two bytes of this field was still there, yet the field keeps its default: a
    // half-read number is not stored.
    EXPECT_EQ(back.degitCellInfo[23].FillZero, DegitCellInfo{}.FillZero);
}

TEST(SettingsWrite, ADeviceFailingAfterNBytes)
{
    const SettingsRecords r = settingstest::everyFieldChanged();
    const qsizetype size = mdlIniIoEx::encodeRecords(r).size();
    // The last limit, one byte less than needed, checks that a failure on the final byte is
    // reported too.
    for (qint64 failAfter : {qint64(0), qint64(1), qint64(100), qint64(size - 1)}) {
        SCOPED_TRACE(failAfter);
        settingstest::FailDevice device(failAfter);
        device.open(QIODevice::WriteOnly);
        try {
            mdlIniIoEx::writeRecords(device, r);
            ADD_FAILURE() << "no failure";
        } catch (const platform::Failure &f) {
            EXPECT_EQ(f.code(), platform::DeviceIoFailure);
        }
        // The bytes before the limit have already reached the device when the failure is raised,
        // so a failed write leaves a partial output behind.
        EXPECT_EQ(device.accepted().size(), failAfter);
    }
    // A limit of exactly the needed size must not be hit, which shows that the writer sends no
    // byte beyond the layout.
    settingstest::FailDevice roomy(size);
    roomy.open(QIODevice::WriteOnly);
    mdlIniIoEx::writeRecords(roomy, r);
    EXPECT_EQ(roomy.accepted(), mdlIniIoEx::encodeRecords(r));
}

TEST(SettingsRecords, CopiesTakeEveryBlock)
{
    const SettingsRecords r = settingstest::everyFieldChanged();
    SettingsRecords copy;
    // Makes sure the source differs from a fresh record; otherwise the comparison after the
    // assignment would prove nothing.
    EXPECT_FALSE(copy == r);
    copy = r;
    // These two look at the members directly, so they don't depend on the record's own comparison
    // covering the sound texts and the last cell.
    EXPECT_EQ(copy.soundInfo.TapeSnd3, r.soundInfo.TapeSnd3);
    EXPECT_EQ(copy.degitCellInfo[23], r.degitCellInfo[23]);
    EXPECT_TRUE(copy == r);
    // Assigning over filled records must also clear them again, texts and cells included.
    copy = SettingsRecords{};
    EXPECT_TRUE(copy == SettingsRecords{});
}

namespace {

// Notes every field the tables visit: its name, its place in a file whose texts are all empty,
// its size there and where it lives in the value.
class LayoutRecorder {
public:
    struct Seen {
        std::string name;
        // -1 for a field that exists once. Custom colours are numbered from 0, cells from 1.
        int element;
        qint64 offset;
        int size;
        const void *address;
    };
    using Field = settingsfields::Field;
    // These are the functions settingsfields::visit calls, one for each kind of field. For the
    // layout only the width matters, so they all end in note(). Inside this class, Field means the
    // tables' type and hides the struct of the same name above.
    void check(Field f, const qint16 &v) { note(f, 2, &v); }
    void choice(Field f, const qint16 &v) { note(f, 2, &v); }
    void list(Field f, const qint16 &v) { note(f, 2, &v); }
    void integer(Field f, const qint16 &v) { note(f, 2, &v); }
    void cellCount(Field f, const qint16 &v) { note(f, 2, &v); }
    void colour(Field f, const qint32 &v) { note(f, 4, &v); }
    void longValue(Field f, const qint32 &v) { note(f, 4, &v); }
    // Two bytes, for the count alone, since offsets are worked out for empty texts. The address is
    // that of the QString object, not of its characters.
    void text(Field f, const QString &v) { note(f, 2, &v); }

    std::vector<Seen> seen;
    // The offset just after the last field seen, and so the file size once the visit is over.
    qint64 end = 0;

private:
    void note(const Field &f, int size, const void *address)
    {
        // The offset is taken before the size is added, so it depends purely on the order of the
        // visits: swapping two fields of different width moves the second one.
        seen.push_back({f.name, f.element, end, size, address});
        end += size;
    }
};

} // namespace

TEST(SettingsFieldTables, EveryFieldIsVisitedOnceAtItsOffset)
{
    const SettingsRecords r;
    LayoutRecorder layout;
    settingsfields::visit(layout, r);

    std::vector<LayoutRecorder::Seen> expected;
    // The address is left null because the comparison below doesn't use it.
    for (const Field &f : kFields)
        expected.push_back({f.name, -1, f.offset, f.kind == Kind::Long ? 4 : 2, nullptr});
    for (int k = 0; k < kCustColorCount; ++k)
        expected.push_back({"CustColors", k, 178 + 4 * k, 4, nullptr});
    expected.push_back({"CellCount", -1, mdlIniIoEx::kCellCountOffset, 2, nullptr});
    // Cell 23 starts at 248 + 132 = 380, and its FillZero at 384 is the last field, which ends the
    // file at 386.
    for (int n = 1; n <= kDegitCellCount; ++n) {
        const qint64 entry = mdlIniIoEx::kFirstCellOffset + 6 * (n - 1);
        expected.push_back({"Shift", n, entry, 2, nullptr});
        expected.push_back({"ZeroMode", n, entry + 2, 2, nullptr});
        expected.push_back({"FillZero", n, entry + 4, 2, nullptr});
    }

    // Fatal, because the loop below uses one index for both lists.
    ASSERT_EQ(layout.seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto &got = layout.seen[i];
        SCOPED_TRACE(got.name + " " + std::to_string(got.element));
        EXPECT_EQ(got.name, expected[i].name);
        EXPECT_EQ(got.element, expected[i].element);
        EXPECT_EQ(got.offset, expected[i].offset);
        EXPECT_EQ(got.size, expected[i].size);
    }
    EXPECT_EQ(layout.end, mdlIniIoEx::kEmptyFileSize);

    // Once each: no field of the value is visited twice, and each lies inside the value.
    std::set<const void *> addresses;
    for (const auto &got : layout.seen) {
        // insert() reports false for an address already in the set, which catches two table
        // entries that point at the same member even when their names and offsets look right.
        EXPECT_TRUE(addresses.insert(got.address).second) << got.name << " " << got.element;
        const auto *at = static_cast<const char *>(got.address);
        const auto *begin = reinterpret_cast<const char *>(&r);
        // Also requires the colours and cells to be stored in the record itself, not in separately
        // allocated memory.
        EXPECT_TRUE(at >= begin && at < begin + sizeof(r)) << got.name;
    }
}

// A field the tables left out would come back as its default.
TEST(SettingsFieldTables, EveryFieldTravelsThroughTheFile)
{
    const SettingsRecords changed = settingstest::everyFieldChanged();
    SettingsRecords back;
    mdlIniIoEx::decodeRecords(mdlIniIoEx::encodeRecords(changed), back);
    EXPECT_TRUE(back == changed);

    // And every text field, named in file order, is one the tables visit.
    std::vector<std::string> names;
    // The order counts as well as the names, because the two lists are compared element by
    // element.
    for (const mdlIniIoEx::TextField &f : mdlIniIoEx::textFields())
        names.push_back(f.name);
    std::vector<std::string> texts;
    for (const Field &f : kFields)
        if (f.kind == Kind::Text)
            texts.push_back(f.name);
    EXPECT_EQ(names, texts);
    SettingsRecords r;
    // Writes each text's own index through its accessor, so an accessor that reaches the wrong
    // member shows up as a wrong number. Counting the texts of kFields from 0, TapeSnd3 is 14,
    // SeiriPlgFile 15 and FixedDate 16.
    for (size_t i = 0; i < mdlIniIoEx::textFields().size(); ++i)
        mdlIniIoEx::textFields()[i].field(r) = QString::number(i);
    EXPECT_EQ(r.soundInfo.TapeSnd3, QStringLiteral("14"));
    EXPECT_EQ(r.seirikenInfo.FixedDate, QStringLiteral("16"));
}
