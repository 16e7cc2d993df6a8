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
    EXPECT_EQ(i.CanStopName, 0);
    EXPECT_EQ(i.CanBarcode, 1);
    EXPECT_EQ(i.BarcodeCount, 1);
    EXPECT_EQ(i.MaxKeitou, 999);
    EXPECT_EQ(i.BarcodeMode, 2);
    EXPECT_EQ(i.StopFrom, 1);
    EXPECT_EQ(i.StopTo, 99);
    EXPECT_EQ(i.CorpCount, 2);
    EXPECT_EQ(plugin->notes, QStringLiteral("first line\nsecond line"));
    EXPECT_EQ(plugin->companies,
              QStringList({QStringLiteral("ミラトス交通"), QStringLiteral("ミラトス観光")}));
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
    EXPECT_EQ(std::memcmp(&plugin->info, &expected, sizeof(PlgInfo)), 0);
    EXPECT_TRUE(plugin->notes.isEmpty());
    EXPECT_TRUE(plugin->companies.isEmpty());
}

TEST(PluginFormat, RecordLayoutIsTheFiftySixByteRecord)
{
    PlgInfo i;
    i.PrevWidth = 0x11223344;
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
    ASSERT_EQ(code.data.size(), 2u);
    EXPECT_EQ(code.data[0].field, ticketplugin::Piece::RouteCode);
    EXPECT_EQ(code.start, QLatin1Char('A'));

    EXPECT_TRUE(parsePlugin(QByteArray("\xEF\xBB\xBF") + bytesOf(plainDocument()))) << "byte-order mark";

    for (const char *symbology : {"code39", "code128", "itf"}) {
        QJsonObject other = edited(barcodeDocument(), "elements[3].symbology", symbology);
        EXPECT_TRUE(parsePlugin(bytesOf(other))) << symbology;
    }
}

QJsonArray repeated(const QJsonValue &v, int n)
{
    QJsonArray a;
    for (int i = 0; i < n; ++i)
        a.append(v);
    return a;
}

struct Refused {
    const char *name;
    std::function<QByteArray()> bytes;
    const char *reason; // the start of the error text
};

QByteArray edit(const QString &path, const std::optional<QJsonValue> &value)
{
    return bytesOf(edited(barcodeDocument(), path, value));
}

QByteArray editPlain(const QString &path, const std::optional<QJsonValue> &value)
{
    return bytesOf(edited(plainDocument(), path, value));
}

const QJsonValue kText =
    QJsonObject{{"type", "text"}, {"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}, {"text", "x"}};

const Refused kRefused[] = {
    {"NotJson", [] { return QByteArray("{\"format\": miratos"); }, "not JSON"},
    {"Empty", [] { return QByteArray(); }, "not JSON"},
    {"OnlySpaces", [] { return QByteArray(100, ' '); }, "not JSON"},
    {"TopLevelList", [] { return QByteArray("[1, 2]"); }, "not a JSON object"},
    {"BinaryGarbage", [] { return QByteArray("\x00\xff\xfe{", 4); }, "not JSON"},
    {"DeepNesting", [] { return QByteArray(5000, '['); }, "not JSON"},
    {"BadUtf8", [] { return QByteArray("{\"notes\": \"\xff\xfe\"}"); }, "not JSON"},
    {"Oversized", [] { return QByteArray(ticketplugin::kMaxFileBytes, ' ') + bytesOf(plainDocument()); },
     "larger than"},
    {"WrongFormatName", [] { return edit("format", "other"); }, "format: not"},
    {"MissingFormat", [] { return edit("format", std::nullopt); }, "format: missing"},
    {"FutureVersion", [] { return edit("version", 2); }, "version: out of range"},
    {"MissingWidth", [] { return edit("width", std::nullopt); }, "width: missing"},
    {"NegativeWidth", [] { return edit("width", -5); }, "width: out of range"},
    {"ZeroHeight", [] { return edit("height", 0); }, "height: out of range"},
    {"WidthOverLimit", [] { return edit("width", 1001); }, "width: out of range"},
    {"HugeHeight", [] { return edit("height", 1e12); }, "height: out of range"},
    {"FractionalWidth", [] { return edit("width", 100.5); }, "width: not a whole number"},
    {"WidthAsText", [] { return edit("width", "200"); }, "width: not a number"},
    {"UnknownTopKey", [] { return edit("colour", "#000000"); }, "colour: unknown key"},
    {"MissingPrints", [] { return edit("prints", std::nullopt); }, "prints: missing"},
    {"PrintsNotObject", [] { return edit("prints", true); }, "prints: not an object"},
    {"MissingPrintsDate", [] { return edit("prints.date", std::nullopt); }, "prints.date: missing"},
    {"PrintsDateAsNumber", [] { return edit("prints.date", 1); }, "prints.date: not true or false"},
    {"BarcodeWithoutCodes", [] { return edit("barcode", std::nullopt); }, "barcode: missing"},
    {"BarcodeCountZero", [] { return edit("barcode.count", 0); }, "barcode.count: out of range"},
    {"BarcodeCountMismatch", [] { return edit("barcode.count", 2); }, "barcode.count: 2 but 1"},
    {"BarcodeCountHuge", [] { return edit("barcode.count", 100000); }, "barcode.count: out of range"},
    {"UnknownMode", [] { return edit("barcode.mode", "zigzag"); }, "barcode.mode: unknown value"},
    {"ModeAsNumber", [] { return edit("barcode.mode", 1); }, "barcode.mode: not a text"},
    {"MaxRouteSixDigits", [] { return edit("barcode.maxRoute", 100000); }, "barcode.maxRoute: out of range"},
    {"StopRangeBackwards", [] { return edit("barcode.stopTo", 0); }, "barcode.stopTo: out of range"},
    {"StopFromNegative", [] { return edit("barcode.stopFrom", -1); }, "barcode.stopFrom: out of range"},
    {"NotesTooLong", [] { return edit("notes", QString(4001, QLatin1Char('x'))); }, "notes: longer than"},
    {"NotesNotText", [] { return edit("notes", QJsonArray{"a"}); }, "notes: not a text"},
    {"CompaniesNotList", [] { return edit("companies", "ミラトス交通"); }, "companies: not a list"},
    {"TooManyCompanies", [] { return edit("companies", repeated("社", 33)); }, "companies: more than 32"},
    {"EmptyCompany", [] { return edit("companies[1]", " "); }, "companies[1]: empty"},
    {"CompanyNotText", [] { return edit("companies[0]", 3); }, "companies[0]: not a text"},
    {"CompanyTooLong", [] { return edit("companies[0]", QString(65, QLatin1Char('x'))); },
     "companies[0]: longer"},
    {"MissingElements", [] { return edit("elements", std::nullopt); }, "elements: missing"},
    {"ElementsNotList", [] { return edit("elements", QJsonObject()); }, "elements: not a list"},
    {"TooManyElements", [] { return editPlain("elements", repeated(kText, 201)); },
     "elements: more than 200"},
    {"ElementNotObject", [] { return edit("elements[0]", 7); }, "elements[0]: not an object"},
    {"ElementWithoutType", [] { return edit("elements[0].type", std::nullopt); },
     "elements[0].type: missing"},
    {"UnknownElementType", [] { return edit("elements[0].type", "circle"); }, "elements[0].type: unknown"},
    {"UnknownElementKey", [] { return edit("elements[2].colour", "#FF0000"); },
     "elements[2].colour: unknown"},
    {"NegativeX", [] { return edit("elements[0].x", -1); }, "elements[0].x: out of range"},
    {"HugeBoxWidth", [] { return edit("elements[0].width", 5000); }, "elements[0].width: out of range"},
    {"LineOffPicture", [] { return edit("elements[1].x2", 1001); }, "elements[1].x2: out of range"},
    {"LineTooWide", [] { return edit("elements[1].width", 51); }, "elements[1].width: out of range"},
    {"FontSizeZero", [] { return edit("elements[2].size", 0); }, "elements[2].size: out of range"},
    {"FontSizeHuge", [] { return edit("elements[2].size", 401); }, "elements[2].size: out of range"},
    {"EmptyFace", [] { return edit("elements[2].font", ""); }, "elements[2].font: empty"},
    {"BoldAsText", [] { return edit("elements[2].bold", "yes"); }, "elements[2].bold: not true or false"},
    {"NeedsCodesAsNumber", [] { return edit("elements[2].needsCodes", 1); },
     "elements[2].needsCodes: not true or false"},
    {"UnknownAlign", [] { return edit("elements[2].align", "middle"); }, "elements[2].align: unknown"},
    {"TextTooLong", [] { return edit("elements[2].text", QString(257, QLatin1Char('x'))); },
     "elements[2].text: longer"},
    {"UnknownPlaceholder", [] { return edit("elements[2].text", "{tickets}"); },
     "elements[2].text: unknown placeholder"},
    {"UnclosedPlaceholder", [] { return edit("elements[2].text", "No. {ticket"); },
     "elements[2].text: a \"{\""},
    {"LoneBrace", [] { return edit("elements[2].text", "a } b"); }, "elements[2].text: a single"},
    {"WidthOnAName", [] { return edit("elements[2].text", "{stopname:3}"); }, "elements[2].text: bad width"},
    {"WidthTooLarge", [] { return edit("elements[2].text", "{ticket:12}"); }, "elements[2].text: bad width"},
    {"BadColour", [] { return edit("elements[2].color", "red"); }, "elements[2].color: not a colour"},
    {"BadFill", [] { return edit("elements[0].fill", "#12345G"); }, "elements[0].fill: not a colour"},
    {"StopNameInBarcode", [] { return edit("elements[3].data", "{stopname}"); },
     "elements[3].data: {stopname} cannot"},
    {"LetterInNw7", [] { return edit("elements[3].data", "12X"); }, "elements[3].data: \"X\" cannot"},
    {"EmptyBarcodeData", [] { return edit("elements[3].data", ""); }, "elements[3].data: empty"},
    {"BadStartLetter", [] { return edit("elements[3].start", "E"); }, "elements[3].start: not one of"},
    {"StartOnCode39",
     [] {
         return bytesOf(
             edited(edited(barcodeDocument(), "elements[3].symbology", "code39"), "elements[3].start", "A"));
     },
     "elements[3]: start and stop"},
    {"UnknownSymbology", [] { return edit("elements[3].symbology", "qr"); },
     "elements[3].symbology: unknown"},
    {"BarcodeWhilePrintsNone", [] { return edit("prints.barcode", false); }, "elements: barcodes while"},
    {"CodesWithoutBarcodeObject", [] { return editPlain("elements[0].text", "{stopcode}"); },
     "elements[0]: {routecode}"},
};

class RefusedDocument : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedDocument, IsNotAPlugin)
{
    QString error;
    const QByteArray bytes = GetParam().bytes();
    EXPECT_FALSE(parsePlugin(bytes, &error));
    EXPECT_TRUE(error.startsWith(QString::fromUtf8(GetParam().reason))) << error.toStdString();
    // The same bytes in a file are refused through the library call too.
    PlgInfo info;
    info.PrevWidth = 77;
    EXPECT_EQ(KV4_GetPlgInfo(writePlugin(bytes), info), 0);
    EXPECT_EQ(info.PrevWidth, 77); // the record is left alone
}

INSTANTIATE_TEST_SUITE_P(Table, RefusedDocument, ::testing::ValuesIn(kRefused),
                         [](const auto &p) { return std::string(p.param.name); });

TEST(PluginFormat, LimitsThemselvesAreAccepted)
{
    QJsonObject doc = edited(plainDocument(), "width", 1000);
    doc = edited(doc, "height", 1000);
    doc = edited(doc, "elements", repeated(kText, 200));
    doc = edited(doc, "notes", QString(4000, QLatin1Char('n')));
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
    struct Sample {
        const char *file;
        qint32 canDate, canBarcode, corpCount;
    } samples[] = {
        {"Classic.4SP", 1, 0, 1},
        {"Nw7Barcode.4SP", 1, 1, 2},
        {"Minimal.4SP", 0, 0, 0},
    };
    for (const Sample &s : samples) {
        QString error;
        const auto plugin = ticketplugin::loadPlugin(samplePath(QLatin1String(s.file)), &error);
        ASSERT_TRUE(plugin) << s.file << ": " << error.toStdString();
        EXPECT_EQ(plugin->info.CanDate, s.canDate) << s.file;
        EXPECT_EQ(plugin->info.CanBarcode, s.canBarcode) << s.file;
        EXPECT_EQ(plugin->info.CorpCount, s.corpCount) << s.file;
        EXPECT_FALSE(plugin->notes.isEmpty()) << s.file;
    }
}

} // namespace
