// Reading plug-in documents: the capability record, and every kind of document that is refused.

#include "companion/Plugin.h"
#include "test_plugin_support.h"
#include "TestSupport.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace plugintest;
using ticketplugin::parsePlugin;

namespace {

// Feeds plug-in documents to parsePlugin and checks the record, the elements and the refusals that
// come back. Valid documents start from barcodeDocument() or plainDocument() and are varied with
// edited(). The refused ones stand in the table kRefused, whose rows a parameterised test runs
// through parsePlugin and, written to a file, through KV4_GetPlgInfo. A further test sits exactly
// on limits that some rows exceed by one, and the last one loads the sample files. A new limit in
// the parser therefore calls for a row in the table and a value in the accepting test.
TEST(PluginFormat, CapabilityRecordOfAPluginWithBarcodes)
{
    QString error;
    const auto plugin = parsePlugin(bytesOf(barcodeDocument()), &error);
    ASSERT_TRUE(plugin) << error.toStdString();
    const PlgInfo &i = plugin->info;
    EXPECT_EQ(i.Head, 0);
    EXPECT_EQ(i.PrevWidth, 200);
    EXPECT_EQ(i.PrevHeight, 160);
    EXPECT_EQ(i.CanDate, 1);
    EXPECT_EQ(i.CanTime, 1);
    EXPECT_EQ(i.CanKeitou, 1);
    // This is 0 here and 1 for the plain document, so both values of the flag are seen.
    EXPECT_EQ(i.CanStopName, 0);
    EXPECT_EQ(i.CanBarcode, 1);
    EXPECT_EQ(i.BarcodeCount, 1);
    EXPECT_EQ(i.MaxKeitou, 999);
    // Route-flag is 2; the sequential variant at the end of this test gives 1.
    EXPECT_EQ(i.BarcodeMode, 2);
    EXPECT_EQ(i.StopFrom, 1);
    EXPECT_EQ(i.StopTo, 99);
    EXPECT_EQ(i.CorpCount, 2);
    EXPECT_EQ(plugin->notes, QStringLiteral("first line\nsecond line"));
    EXPECT_EQ(plugin->companies,
              QStringList({QStringLiteral("ミラトス交通"), QStringLiteral("ミラトス観光")}));
    // The size is asserted first because element 3 is read next.
    ASSERT_EQ(plugin->elements.size(), 4u);
    EXPECT_EQ(plugin->elements[3].kind, ticketplugin::Element::Kind::Barcode);
    EXPECT_EQ(plugin->elements[3].symbology, ticketplugin::Symbology::Nw7);

    const auto sequential = parsePlugin(bytesOf(edited(barcodeDocument(), "barcode.mode", "sequential")));
    ASSERT_TRUE(sequential);
    EXPECT_EQ(sequential->info.BarcodeMode, 1);
}

TEST(PluginFormat, CapabilityRecordOfAPluginWithoutBarcodes)
{
    const auto plugin = parsePlugin(bytesOf(plainDocument()));
    ASSERT_TRUE(plugin);
    PlgInfo expected;
    expected.PrevWidth = 100;
    expected.PrevHeight = 80;
    expected.CanStopName = 1;
    // Comparing bytes reaches fields that are not named here, so a document without barcodes must
    // leave the barcode fields at the record's defaults too.
    EXPECT_EQ(std::memcmp(&plugin->info, &expected, sizeof(PlgInfo)), 0);
    EXPECT_TRUE(plugin->notes.isEmpty());
    EXPECT_TRUE(plugin->companies.isEmpty());
}

// Pins down the binary layout of the record: a field that is moved or resized shifts the bytes
// checked here.
TEST(PluginFormat, RecordLayoutIsTheFiftySixByteRecord)
{
    PlgInfo i;
    // Four different bytes make the order visible: 0x44, the lowest, must come first, at offset 4,
    // and 0x11 last, at offset 7.
    i.PrevWidth = 0x11223344;
    // -2 is 0xFFFFFFFE, so the low byte is 0xFE and the others are 0xFF. At offset 52 the field
    // takes bytes 52 to 55 and ends exactly with the record.
    i.CorpCount = -2;
    unsigned char raw[56];
    std::memcpy(raw, &i, sizeof raw);
    EXPECT_EQ(raw[4], 0x44); // little-endian, second field at offset 4
    EXPECT_EQ(raw[7], 0x11);
    EXPECT_EQ(raw[52], 0xFE);
    EXPECT_EQ(raw[55], 0xFF);
}

TEST(PluginFormat, DefaultsCommentsAndOtherSymbologies)
{
    // Keys that begin with an underscore are skipped, at the top level and inside an element,
    // while other unknown keys, such as colour in kRefused, are refused.
    QJsonObject doc = edited(barcodeDocument(), "_comment", "ignored");
    doc = edited(doc, "elements[2]._note", "ignored too");
    doc = edited(doc, "elements[3].data", std::nullopt); // defaults to {routecode}{stopcode}
    auto plugin = parsePlugin(bytesOf(doc));
    ASSERT_TRUE(plugin);
    const ticketplugin::Element &text = plugin->elements[2];
    EXPECT_EQ(text.face, QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(text.valign, ticketplugin::VAlign::Middle);
    EXPECT_EQ(text.color, QColor(Qt::black));
    const ticketplugin::Element &code = plugin->elements[3];
    // Two placeholders side by side give two pieces, without an empty piece of text between them.
    ASSERT_EQ(code.data.size(), 2u);
    EXPECT_EQ(code.data[0].field, ticketplugin::Piece::RouteCode);
    EXPECT_EQ(code.start, QLatin1Char('A'));

    // Some editors put these three bytes in front of UTF-8 text; they must not count as bad JSON.
    EXPECT_TRUE(parsePlugin(QByteArray("\xEF\xBB\xBF") + bytesOf(plainDocument()))) << "byte-order mark";

    for (const char *symbology : {"code39", "code128", "itf"}) {
        // Changing the symbology alone is accepted. Compare the row StartOnCode39, where a start
        // letter is added and the document is refused.
        QJsonObject other = edited(barcodeDocument(), "elements[3].symbology", symbology);
        EXPECT_TRUE(parsePlugin(bytesOf(other))) << symbology;
    }
}

// Builds a list of n equal values, to reach the limit of a list exactly or to exceed it by one.
QJsonArray repeated(const QJsonValue &v, int n)
{
    QJsonArray a;
    for (int i = 0; i < n; ++i)
        a.append(v);
    return a;
}

// One refused document with the reason expected for it. The name also becomes part of the test's
// name. The bytes come from a function, so a document is built when its test runs and not while
// the table is set up.
struct Refused {
    const char *name;
    std::function<QByteArray()> bytes;
    const char *reason; // the start of the error text
};

// Returns the barcode document with the value at path replaced; nullopt removes the key. As the
// document is valid to begin with, a single change leaves a single cause for the refusal.
QByteArray edit(const QString &path, const std::optional<QJsonValue> &value)
{
    return bytesOf(edited(barcodeDocument(), path, value));
}

// The same for the document without barcodes. CodesWithoutBarcodeObject needs it: {stopcode} is
// refused there because no barcode object says how to form the code.
QByteArray editPlain(const QString &path, const std::optional<QJsonValue> &value)
{
    return bytesOf(edited(plainDocument(), path, value));
}

// A complete text element that parses as it stands. LimitsThemselvesAreAccepted takes 200 of them,
// so the row with 201 can fail on the count alone.
const QJsonValue kText =
    QJsonObject{{"type", "text"}, {"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}, {"text", "x"}};

// A reason that starts with a path names the offending key, with list positions counted from 0.
// Several rows pass a limit by the smallest step: width 1001, 33 companies, 201 elements, 257
// characters. Oversized puts kMaxFileBytes spaces before a valid document, so its size is the one
// fault. BinaryGarbage states its length, 4, since its first byte is a zero that would otherwise
// end the string. BarcodeCountMismatch declares 2 while the document holds one barcode element.
const Refused kRefused[] = {
    {.name = "NotJson", .bytes = [] { return QByteArray("{\"format\": miratos"); }, .reason = "not JSON"},
    {.name = "Empty", .bytes = [] { return QByteArray(); }, .reason = "not JSON"},
    {.name = "OnlySpaces", .bytes = [] { return QByteArray(100, ' '); }, .reason = "not JSON"},
    {.name = "TopLevelList", .bytes = [] { return QByteArray("[1, 2]"); }, .reason = "not a JSON object"},
    {.name = "BinaryGarbage", .bytes = [] { return QByteArray("\x00\xff\xfe{", 4); }, .reason = "not JSON"},
    {.name = "DeepNesting", .bytes = [] { return QByteArray(5000, '['); }, .reason = "not JSON"},
    {.name = "BadUtf8",
     .bytes = [] { return QByteArray("{\"notes\": \"\xff\xfe\"}"); },
     .reason = "not JSON"},
    {.name = "Oversized",
     .bytes = [] { return QByteArray(ticketplugin::kMaxFileBytes, ' ') + bytesOf(plainDocument()); },
     .reason = "larger than"},
    {.name = "WrongFormatName", .bytes = [] { return edit("format", "other"); }, .reason = "format: not"},
    {.name = "MissingFormat",
     .bytes = [] { return edit("format", std::nullopt); },
     .reason = "format: missing"},
    {.name = "FutureVersion", .bytes = [] { return edit("version", 2); }, .reason = "version: out of range"},
    {.name = "MissingWidth", .bytes = [] { return edit("width", std::nullopt); }, .reason = "width: missing"},
    {.name = "NegativeWidth", .bytes = [] { return edit("width", -5); }, .reason = "width: out of range"},
    {.name = "ZeroHeight", .bytes = [] { return edit("height", 0); }, .reason = "height: out of range"},
    {.name = "WidthOverLimit", .bytes = [] { return edit("width", 1001); }, .reason = "width: out of range"},
    {.name = "HugeHeight", .bytes = [] { return edit("height", 1e12); }, .reason = "height: out of range"},
    {.name = "FractionalWidth",
     .bytes = [] { return edit("width", 100.5); },
     .reason = "width: not a whole number"},
    {.name = "WidthAsText", .bytes = [] { return edit("width", "200"); }, .reason = "width: not a number"},
    {.name = "UnknownTopKey",
     .bytes = [] { return edit("colour", "#000000"); },
     .reason = "colour: unknown key"},
    {.name = "MissingPrints",
     .bytes = [] { return edit("prints", std::nullopt); },
     .reason = "prints: missing"},
    {.name = "PrintsNotObject",
     .bytes = [] { return edit("prints", true); },
     .reason = "prints: not an object"},
    {.name = "MissingPrintsDate",
     .bytes = [] { return edit("prints.date", std::nullopt); },
     .reason = "prints.date: missing"},
    {.name = "PrintsDateAsNumber",
     .bytes = [] { return edit("prints.date", 1); },
     .reason = "prints.date: not true or false"},
    {.name = "BarcodeWithoutCodes",
     .bytes = [] { return edit("barcode", std::nullopt); },
     .reason = "barcode: missing"},
    {.name = "BarcodeCountZero",
     .bytes = [] { return edit("barcode.count", 0); },
     .reason = "barcode.count: out of range"},
    {.name = "BarcodeCountMismatch",
     .bytes = [] { return edit("barcode.count", 2); },
     .reason = "barcode.count: 2 but 1"},
    {.name = "BarcodeCountHuge",
     .bytes = [] { return edit("barcode.count", 100000); },
     .reason = "barcode.count: out of range"},
    {.name = "UnknownMode",
     .bytes = [] { return edit("barcode.mode", "zigzag"); },
     .reason = "barcode.mode: unknown value"},
    {.name = "ModeAsNumber",
     .bytes = [] { return edit("barcode.mode", 1); },
     .reason = "barcode.mode: not a text"},
    {.name = "MaxRouteSixDigits",
     .bytes = [] { return edit("barcode.maxRoute", 100000); },
     .reason = "barcode.maxRoute: out of range"},
    {.name = "StopRangeBackwards",
     .bytes = [] { return edit("barcode.stopTo", 0); },
     .reason = "barcode.stopTo: out of range"},
    {.name = "StopFromNegative",
     .bytes = [] { return edit("barcode.stopFrom", -1); },
     .reason = "barcode.stopFrom: out of range"},
    {.name = "NotesTooLong",
     .bytes = [] { return edit("notes", QString(4001, QLatin1Char('x'))); },
     .reason = "notes: longer than"},
    {.name = "NotesNotText",
     .bytes = [] { return edit("notes", QJsonArray{"a"}); },
     .reason = "notes: not a text"},
    {.name = "CompaniesNotList",
     .bytes = [] { return edit("companies", "ミラトス交通"); },
     .reason = "companies: not a list"},
    {.name = "TooManyCompanies",
     .bytes = [] { return edit("companies", repeated("社", 33)); },
     .reason = "companies: more than 32"},
    {.name = "EmptyCompany",
     .bytes = [] { return edit("companies[1]", " "); },
     .reason = "companies[1]: empty"},
    {.name = "CompanyNotText",
     .bytes = [] { return edit("companies[0]", 3); },
     .reason = "companies[0]: not a text"},
    {.name = "CompanyTooLong",
     .bytes = [] { return edit("companies[0]", QString(65, QLatin1Char('x'))); },
     .reason = "companies[0]: longer"},
    {.name = "MissingElements",
     .bytes = [] { return edit("elements", std::nullopt); },
     .reason = "elements: missing"},
    {.name = "ElementsNotList",
     .bytes = [] { return edit("elements", QJsonObject()); },
     .reason = "elements: not a list"},
    {.name = "TooManyElements",
     .bytes = [] { return editPlain("elements", repeated(kText, 201)); },
     .reason = "elements: more than 200"},
    {.name = "ElementNotObject",
     .bytes = [] { return edit("elements[0]", 7); },
     .reason = "elements[0]: not an object"},
    {.name = "ElementWithoutType",
     .bytes = [] { return edit("elements[0].type", std::nullopt); },
     .reason = "elements[0].type: missing"},
    {.name = "UnknownElementType",
     .bytes = [] { return edit("elements[0].type", "circle"); },
     .reason = "elements[0].type: unknown"},
    {.name = "UnknownElementKey",
     .bytes = [] { return edit("elements[2].colour", "#FF0000"); },
     .reason = "elements[2].colour: unknown"},
    {.name = "NegativeX",
     .bytes = [] { return edit("elements[0].x", -1); },
     .reason = "elements[0].x: out of range"},
    {.name = "HugeBoxWidth",
     .bytes = [] { return edit("elements[0].width", 5000); },
     .reason = "elements[0].width: out of range"},
    {.name = "LineOffPicture",
     .bytes = [] { return edit("elements[1].x2", 1001); },
     .reason = "elements[1].x2: out of range"},
    {.name = "LineTooWide",
     .bytes = [] { return edit("elements[1].width", 51); },
     .reason = "elements[1].width: out of range"},
    {.name = "FontSizeZero",
     .bytes = [] { return edit("elements[2].size", 0); },
     .reason = "elements[2].size: out of range"},
    {.name = "FontSizeHuge",
     .bytes = [] { return edit("elements[2].size", 401); },
     .reason = "elements[2].size: out of range"},
    {.name = "EmptyFace",
     .bytes = [] { return edit("elements[2].font", ""); },
     .reason = "elements[2].font: empty"},
    {.name = "BoldAsText",
     .bytes = [] { return edit("elements[2].bold", "yes"); },
     .reason = "elements[2].bold: not true or false"},
    {.name = "NeedsCodesAsNumber",
     .bytes = [] { return edit("elements[2].needsCodes", 1); },
     .reason = "elements[2].needsCodes: not true or false"},
    {.name = "UnknownAlign",
     .bytes = [] { return edit("elements[2].align", "middle"); },
     .reason = "elements[2].align: unknown"},
    {.name = "TextTooLong",
     .bytes = [] { return edit("elements[2].text", QString(257, QLatin1Char('x'))); },
     .reason = "elements[2].text: longer"},
    {.name = "UnknownPlaceholder",
     .bytes = [] { return edit("elements[2].text", "{tickets}"); },
     .reason = "elements[2].text: unknown placeholder"},
    {.name = "UnclosedPlaceholder",
     .bytes = [] { return edit("elements[2].text", "No. {ticket"); },
     .reason = "elements[2].text: a \"{\""},
    {.name = "LoneBrace",
     .bytes = [] { return edit("elements[2].text", "a } b"); },
     .reason = "elements[2].text: a single"},
    {.name = "WidthOnAName",
     .bytes = [] { return edit("elements[2].text", "{stopname:3}"); },
     .reason = "elements[2].text: bad width"},
    {.name = "WidthTooLarge",
     .bytes = [] { return edit("elements[2].text", "{ticket:12}"); },
     .reason = "elements[2].text: bad width"},
    {.name = "BadColour",
     .bytes = [] { return edit("elements[2].color", "red"); },
     .reason = "elements[2].color: not a colour"},
    {.name = "BadFill",
     .bytes = [] { return edit("elements[0].fill", "#12345G"); },
     .reason = "elements[0].fill: not a colour"},
    {.name = "StopNameInBarcode",
     .bytes = [] { return edit("elements[3].data", "{stopname}"); },
     .reason = "elements[3].data: {stopname} cannot"},
    {.name = "LetterInNw7",
     .bytes = [] { return edit("elements[3].data", "12X"); },
     .reason = "elements[3].data: \"X\" cannot"},
    {.name = "EmptyBarcodeData",
     .bytes = [] { return edit("elements[3].data", ""); },
     .reason = "elements[3].data: empty"},
    {.name = "BadStartLetter",
     .bytes = [] { return edit("elements[3].start", "E"); },
     .reason = "elements[3].start: not one of"},
    {.name = "StartOnCode39",
     .bytes =
         [] {
             // Two edits are needed: the change to code39 is accepted by itself, and the start
             // letter is refused because of it.
             return bytesOf(edited(edited(barcodeDocument(), "elements[3].symbology", "code39"),
                                   "elements[3].start", "A"));
         },
     .reason = "elements[3]: start and stop"},
    {.name = "UnknownSymbology",
     .bytes = [] { return edit("elements[3].symbology", "qr"); },
     .reason = "elements[3].symbology: unknown"},
    {.name = "BarcodeWhilePrintsNone",
     .bytes = [] { return edit("prints.barcode", false); },
     .reason = "elements: barcodes while"},
    {.name = "CodesWithoutBarcodeObject",
     .bytes = [] { return editPlain("elements[0].text", "{stopcode}"); },
     .reason = "elements[0]: {routecode}"},
};

// Hands one table row to each test and has no state of its own.
class RefusedDocument : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedDocument, IsNotAPlugin)
{
    QString error;
    // Built once and used twice, so the parser and the file get the same bytes.
    const QByteArray bytes = GetParam().bytes();
    EXPECT_FALSE(parsePlugin(bytes, &error));
    // Comparing only the start leaves the rest of the message free, so a row can give the path and
    // the first words.
    EXPECT_TRUE(error.startsWith(QString::fromUtf8(GetParam().reason))) << error.toStdString();
    // The same bytes in a file are refused through the library call too.
    PlgInfo info;
    // 77 is a marker: a call that cleared or partly filled the record before refusing the file
    // would overwrite it.
    info.PrevWidth = 77;
    EXPECT_EQ(KV4_GetPlgInfo(writePlugin(bytes), info), 0);
    EXPECT_EQ(info.PrevWidth, 77); // the record is left alone
}

// gtest accepts letters, digits and underscores in these names and no duplicates, so the name of a
// new row must keep to that.
INSTANTIATE_TEST_SUITE_P(Table, RefusedDocument, ::testing::ValuesIn(kRefused),
                         [](const auto &p) { return std::string(p.param.name); });

// Counterpart of the rows that go one step too far: a value exactly on its limit must parse.
// Together they catch a comparison that is off by one in either direction.
TEST(PluginFormat, LimitsThemselvesAreAccepted)
{
    QJsonObject doc = edited(plainDocument(), "width", 1000);
    doc = edited(doc, "height", 1000);
    // The list is replaced before elements[0].text is edited further down. The other way round,
    // the long text would be thrown away with the old list.
    doc = edited(doc, "elements", repeated(kText, 200));
    doc = edited(doc, "notes", QString(4000, QLatin1Char('n')));
    // The longest names and the longest list at once: 32 names of 64 characters.
    doc = edited(doc, "companies", repeated(QString(64, QLatin1Char('c')), 32));
    doc = edited(doc, "elements[0].text", QString(256, QLatin1Char('t')));
    QString error;
    const auto plugin = parsePlugin(bytesOf(doc), &error);
    ASSERT_TRUE(plugin) << error.toStdString();
    EXPECT_EQ(plugin->info.CorpCount, 32);
    EXPECT_EQ(plugin->elements.size(), 200u);
}

TEST(SamplePlugins, AreValid)
{
    // The flags are 0 or 1 as in the record, and corpCount is the number of company names the
    // sample lists.
    struct Sample {
        const char *file;
        qint32 canDate, canBarcode, corpCount;
    } samples[] = {
        {.file = "Classic.4SP", .canDate = 1, .canBarcode = 0, .corpCount = 1},
        {.file = "Nw7Barcode.4SP", .canDate = 1, .canBarcode = 1, .corpCount = 2},
        {.file = "Minimal.4SP", .canDate = 0, .canBarcode = 0, .corpCount = 0},
    };
    for (const Sample &s : samples) {
        QString error;
        // Reads the sample files themselves, so a mistake made while editing one shows up here
        // together with the parser's reason.
        const auto plugin = ticketplugin::loadPlugin(samplePath(QLatin1String(s.file)), &error);
        ASSERT_TRUE(plugin) << s.file << ": " << error.toStdString();
        EXPECT_EQ(plugin->info.CanDate, s.canDate) << s.file;
        EXPECT_EQ(plugin->info.CanBarcode, s.canBarcode) << s.file;
        EXPECT_EQ(plugin->info.CorpCount, s.corpCount) << s.file;
        // The samples must carry notes, although a plug-in with empty notes is accepted too.
        EXPECT_FALSE(plugin->notes.isEmpty()) << s.file;
    }
}

} // namespace
