// Filling in placeholders, the barcode data handed to zint, and the ticket as drawn.

#include "companion/Plugin.h"
#include "test_plugin_support.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QFont>
#include <QImage>
#include <QJsonArray>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <zint.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>

using namespace plugintest;
using ticketplugin::Element;
using ticketplugin::ResolvedElement;
using ticketplugin::TicketInputs;

namespace {

// Checks how a plug-in's templates and barcode settings turn into a drawn ticket. Many tests take
// a document from the support header, change a value with edited(), parse it and pass it with
// demoStop()'s inputs to resolveTicket or renderTicket. Resolved elements are then compared with
// literals or a second zint encoding, and pictures by their pixels. Other tests go through the
// KV4_ calls with a file path, as a user of the library does. In the barcode document, element 2
// is the text and element 3 the barcode, so the tests depend on that order.
TicketInputs demoStop()
{
    TicketInputs in;
    in.stopName = QStringLiteral("市役所前");
    in.dateText = QStringLiteral("05-12-2024");
    in.timeText = QStringLiteral("08:15:30");
    in.routeNumber = 12;
    in.ticketNumber = 7;
    in.stopIndex = 5;
    in.companyIndex = -1;
    return in;
}

// Parses a document the test expects to be valid. A refusal is reported with EXPECT because
// gtest's ASSERT macros need a function that returns void. The caller then carries on with an
// empty plug-in, so failures reported after this one are often just its consequence.
ticketplugin::Plugin parsed(const QJsonObject &doc)
{
    QString error;
    auto plugin = ticketplugin::parsePlugin(bytesOf(doc), &error);
    EXPECT_TRUE(plugin) << error.toStdString();
    return plugin ? *plugin : ticketplugin::Plugin();
}

// A plug-in with one text element holding the template.
QString expanded(const QString &templ, const TicketInputs &in)
{
    // Element 2 is the text element, and the same position is read back from the resolved list. If
    // fewer elements come back, the marker string makes the comparison fail with a readable
    // message instead of reading past the end.
    const auto plugin = parsed(edited(barcodeDocument(), "elements[2].text", templ));
    const auto resolved = ticketplugin::resolveTicket(plugin, in);
    return resolved.size() > 2 ? resolved[2].text : QStringLiteral("<not resolved>");
}

// The rows fix the template rules. A width pads with zeros but does not cut: 12 in {route:4} gives
// 0012, 123 in {ticket:1} stays 123, and a sign is not counted, so -7 in {route:3} gives -007. A
// company index outside the list, -1 or 2 with two names, falls back to the first name. Doubled
// braces stand for one literal brace, so {{{ticket}}} is a brace, the 7 and a brace. Stop 100 lies
// beyond the document's last stop, 99, which leaves {stopcode} blank.
TEST(PluginPlaceholders, FilledInFromTheStop)
{
    struct Case {
        const char *templ;
        const char *expected;
        // An empty function means that demoStop() is used unchanged; the rows with a lambda alter
        // one input.
        std::function<void(TicketInputs &)> change;
    } cases[] = {
        {.templ = "{stopname}", .expected = "市役所前", .change = nullptr},
        {.templ = "{date} {time}", .expected = "05-12-2024 08:15:30", .change = nullptr},
        {.templ = "系統{route}", .expected = "系統12", .change = nullptr},
        {.templ = "{route:4}", .expected = "0012", .change = nullptr},
        {.templ = "{ticket}", .expected = "7", .change = nullptr},
        {.templ = "No.{ticket:3}", .expected = "No.007", .change = nullptr},
        {.templ = "{ticket:1}", .expected = "123", .change = [](TicketInputs &in) { in.ticketNumber = 123; }},
        {.templ = "{stop}/{stop:2}", .expected = "5/05", .change = nullptr},
        {.templ = "{route:3}", .expected = "-007", .change = [](TicketInputs &in) { in.routeNumber = -7; }},
        {.templ = "{company}", .expected = "ミラトス交通", .change = nullptr},
        {.templ = "{company}({companyno})",
         .expected = "ミラトス観光(2)",
         .change = [](TicketInputs &in) { in.companyIndex = 1; }},
        {.templ = "{company}",
         .expected = "ミラトス交通",
         .change = [](TicketInputs &in) { in.companyIndex = 2; }},
        {.templ = "{{ticket}} {{{ticket}}}", .expected = "{ticket} {7}", .change = nullptr},
        {.templ = "{routecode}-{stopcode}", .expected = "0120-05", .change = nullptr},
        {.templ = "[{stopcode}]", .expected = "[]", .change = [](TicketInputs &in) { in.stopIndex = 100; }},
        {.templ = "plain text", .expected = "plain text", .change = nullptr},
    };
    for (const Case &c : cases) {
        // A fresh copy for each row keeps one row's change from reaching the next.
        TicketInputs in = demoStop();
        // Calling an empty std::function would throw, hence the test before the call.
        if (c.change)
            c.change(in);
        // Both sides are decoded as UTF-8, since the table holds Japanese text in plain char
        // literals.
        EXPECT_EQ(expanded(QString::fromUtf8(c.templ), in), QString::fromUtf8(c.expected)) << c.templ;
    }
}

TEST(PluginPlaceholders, LongStopNamesAreCut)
{
    TicketInputs in = demoStop();
    // U+99C5 is a single UTF-16 unit, so size() counts it as one character. The two names would
    // give 4000 characters if nothing were cut.
    in.stopName = QString(2000, QChar(0x99C5));
    const QString text = expanded(QStringLiteral("{stopname}{stopname}"), in);
    // The limit holds for the expanded text as a whole, not for each placeholder in it.
    EXPECT_EQ(text.size(), ticketplugin::kMaxDrawnChars);
}

TEST(PluginPlaceholders, CompanyWithoutList)
{
    // The plain document has no companies. {company} then becomes empty while {companyno} still
    // gives the index plus one, here -1 + 1 = 0, so the 0 stands alone between the brackets.
    const auto plugin = parsed(edited(plainDocument(), "elements[0].text", "[{company}{companyno}]"));
    EXPECT_EQ(ticketplugin::resolveTicket(plugin, demoStop())[0].text, QStringLiteral("[0]"));
}

// The route code for each scheme: the data handed to the encoder, or no barcode at all.
TEST(PluginBarcode, DataFollowsTheBarcodeMode)
{
    // In route-flag mode the code is three route digits, a flag and two stop digits between the
    // start and stop letters: route 12, stop 5 gives A 012 0 05 A. Routes above 999 have 999 taken
    // off and the flag set to 1, so 1011 becomes 012 1 and 1998 becomes 999 1; 1999 would leave
    // 1000 and gets no barcode. Sequential mode has no flag, as in 012 05, and ends at route 999.
    // Route 0 and the stops 0 and 100 give no barcode either.
    struct Case {
        const char *mode;
        int route, stop;
        const char *data; // nullptr: not drawn
    } cases[] = {
        {.mode = "route-flag", .route = 12, .stop = 5, .data = "A012005A"},
        {.mode = "route-flag", .route = 999, .stop = 99, .data = "A999099A"},
        {.mode = "route-flag", .route = 1011, .stop = 5, .data = "A012105A"},
        {.mode = "route-flag", .route = 1998, .stop = 1, .data = "A999101A"},
        {.mode = "route-flag", .route = 1999, .stop = 5, .data = nullptr},
        {.mode = "route-flag", .route = 0, .stop = 5, .data = nullptr},
        {.mode = "route-flag", .route = 12, .stop = 100, .data = nullptr},
        {.mode = "route-flag", .route = 12, .stop = 0, .data = nullptr},
        {.mode = "sequential", .route = 12, .stop = 5, .data = "A01205A"},
        {.mode = "sequential", .route = 999, .stop = 1, .data = "A99901A"},
        {.mode = "sequential", .route = 1000, .stop = 5, .data = nullptr},
        {.mode = "sequential", .route = -3, .stop = 5, .data = nullptr},
    };
    for (const Case &c : cases) {
        const auto plugin = parsed(edited(barcodeDocument(), "barcode.mode", c.mode));
        TicketInputs in = demoStop();
        in.routeNumber = c.route;
        in.stopIndex = static_cast<qint16>(c.stop);
        // Taken by value: a reference to an element of the temporary list would dangle after this
        // statement.
        const ResolvedElement r = ticketplugin::resolveTicket(plugin, in)[3];
        // Names the row in failure output, for example "route-flag 12/5", as the rows share the
        // same expectations.
        const std::string label =
            std::string(c.mode) + " " + std::to_string(c.route) + "/" + std::to_string(c.stop);
        if (c.data) {
            EXPECT_TRUE(r.drawn) << label;
            EXPECT_EQ(r.text, QLatin1String(c.data)) << label;
            // The text of the symbol must agree with the element's own text, start and stop
            // letters included.
            EXPECT_EQ(r.symbolText, QLatin1String(c.data)) << label;
        } else {
            EXPECT_FALSE(r.drawn) << label;
            // Refused input must leave no bars behind, so code that reads bars without looking at
            // drawn finds nothing to paint.
            EXPECT_TRUE(r.bars.empty()) << label;
        }
    }
}

// Bars as (first module, modules wide) from an independent zint encoding.
std::vector<std::pair<int, int>> referenceBars(int symbology, const QByteArray &data, int *modules)
{
    // The deleter is part of the pointer's type, so the symbol and the vector data it owns are
    // released when the function returns.
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> s(ZBarcode_Create(), &ZBarcode_Delete);
    s->symbology = symbology;
    // Without human-readable text the vector describes the bars alone.
    s->show_hrt = 0;
    // Results below ZINT_ERROR are success or warnings, and both leave a usable symbol.
    EXPECT_LT(ZBarcode_Encode_and_Buffer_Vector(s.get(),
                                                reinterpret_cast<const unsigned char *>(data.constData()),
                                                static_cast<int>(data.size()), 0),
              ZINT_ERROR);
    std::vector<std::pair<int, int>> bars;
    // Vector coordinates are scaled, while s->width counts modules, so the quotient is the size of
    // one module. At 2 units a module, a rectangle at x 6 with width 4 becomes start 3, width 2.
    // Rounding absorbs the float error.
    const float unit = s->vector->width / s->width;
    // The linked list belongs to the symbol, so its numbers are copied out before the symbol is
    // deleted. The callers compare bars one by one and rely on this order.
    for (auto *r = s->vector->rectangles; r; r = r->next)
        bars.emplace_back(qRound(r->x / unit), qRound(r->width / unit));
    *modules = s->width;
    return bars;
}

// Runs of dark pixels along one row: (first x, width).
std::vector<std::pair<int, int>> darkRuns(const QImage &image, int y, int from, int to)
{
    std::vector<std::pair<int, int>> runs;
    // The end is exclusive, so callers pass right() + 1 to include the last column of a box.
    for (int x = from; x < to; ++x) {
        // A run grows while its start plus its width equals x. Dark pixels at 3, 4, 5 and 8 give
        // (3, 3) and (8, 1): at x 4 the last run ends at 3 + 1 = 4 and grows, at x 8 it ends at 6
        // and a new one starts.
        const bool dark = qGray(image.pixel(x, y)) < 128;
        if (dark && (runs.empty() || runs.back().first + runs.back().second != x))
            runs.emplace_back(x, 1);
        else if (dark)
            ++runs.back().second;
    }
    return runs;
}

TEST(PluginBarcode, DrawnBarsAreTheSymbolOfTheData)
{
    const QString path = samplePath(QStringLiteral("Nw7Barcode.4SP"));
    // Loaded here to learn the box and the picture size; the drawing call further down is given
    // just the path.
    const auto plugin = ticketplugin::loadPlugin(path);
    ASSERT_TRUE(plugin);
    TicketInputs in = demoStop();
    in.routeNumber = 1011; // 999 + 12: the return run of route 12
    const auto resolved = ticketplugin::resolveTicket(*plugin, in);
    // Points into resolved, which must outlive it unchanged.
    const ResolvedElement *code = nullptr;
    for (const auto &r : resolved)
        if (r.kind == Element::Kind::Barcode)
            code = &r;
    ASSERT_TRUE(code);
    // Taking 999 off route 1011 leaves 012 with flag 1, then comes stop 05. This sample ends its
    // code in B, unlike the barcode document, so a fixed stop letter would show up here.
    EXPECT_EQ(code->text, QStringLiteral("A012105B"));
    EXPECT_EQ(code->symbolText, QStringLiteral("A012105B"));
    // The index leads from the resolved element back to its definition, which holds the box.
    const Element &e = plugin->elements[static_cast<size_t>(code->index)];

    int modules = 0;
    const auto reference = referenceBars(BARCODE_CODABAR, "A012105B", &modules);
    // A module gets a whole number of pixels, so the bars keep their width ratios. The division
    // rounds down: 180 pixels for 80 modules give 2.
    const int perModule = e.rect.width() / modules;
    // Zero would mean that the box is narrower than the symbol, and the expected bars below would
    // have no width.
    ASSERT_GE(perModule, 1);
    // The pixels left over are split to centre the symbol: 80 modules of 2 pixels in a box 180
    // wide start (180 - 160) / 2 = 10 pixels in.
    const int left = e.rect.x() + (e.rect.width() - modules * perModule) / 2;
    std::vector<std::pair<int, int>> expected;
    for (const auto &[start, width] : reference)
        expected.emplace_back(left + start * perModule, width * perModule);

    // Draw through the library call onto a picture of the plug-in's size, as the preview does.
    QImage image(plugin->info.PrevWidth, plugin->info.PrevHeight, QImage::Format_RGB32);
    // A new QImage has undefined contents, and stray dark pixels would be taken for bars.
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the picture is saved and read.
        QPainter p(&image);
        KV4_DrawSeiriken(path, p, in.stopName, in.dateText, in.timeText, in.routeNumber, in.ticketNumber,
                         in.stopIndex, in.companyIndex);
    }
    testsupport::saveArtifact(image, QStringLiteral("plugin-barcode"));
    // The first, middle and last row must show the same runs, so the bars fill the full height of
    // the box. Comparing whole lists of runs also catches dark pixels between the bars.
    for (int y : {e.rect.top(), e.rect.center().y(), e.rect.bottom()})
        EXPECT_EQ(darkRuns(image, y, e.rect.left(), e.rect.right() + 1), expected) << "row " << y;
    // Nothing of the barcode above or below its box.
    EXPECT_TRUE(darkRuns(image, e.rect.top() - 1, e.rect.left(), e.rect.right() + 1).empty());
}

TEST(PluginBarcode, OtherSymbologiesAndRefusedData)
{
    // For the demo stop the drawn templates become R12S5, T007-5 and 001205. The last has six
    // digits, as interleaved coding takes digits in pairs. The zint field is the symbology number
    // handed to the reference encoding.
    struct Case {
        const char *symbology;
        const char *data;
        int zint;
        bool drawn;
    } cases[] = {
        {.symbology = "code39", .data = "R{route}S{stop}", .zint = BARCODE_CODE39, .drawn = true},
        {.symbology = "code128", .data = "T{ticket:3}-{stop}", .zint = BARCODE_CODE128, .drawn = true},
        {.symbology = "itf", .data = "{route:4}{stop:2}", .zint = BARCODE_C25INTER, .drawn = true},
        {.symbology = "code39",
         .data = "{time}",
         .zint = BARCODE_CODE39,
         .drawn = false}, // ":" has no Code 39 symbol
    };
    for (const Case &c : cases) {
        QJsonObject doc = edited(barcodeDocument(), "elements[3].symbology", c.symbology);
        doc = edited(doc, "elements[3].data", c.data);
        // The {time} template passes parsing. Its text, 08:15:30, exists only once the ticket is
        // resolved, and that is where the barcode is dropped.
        const auto plugin = parsed(doc);
        const ResolvedElement r = ticketplugin::resolveTicket(plugin, demoStop())[3];
        EXPECT_EQ(r.drawn, c.drawn) << c.symbology << " " << c.data;
        if (!c.drawn)
            continue;
        int modules = 0;
        // The reference encodes the text that was filled in, so this comparison is about the bars
        // and would not notice a wrongly expanded template.
        const auto reference = referenceBars(c.zint, r.text.toLatin1(), &modules);
        // A mismatch must end the test here, since the loop below indexes both lists together.
        ASSERT_EQ(r.bars.size(), reference.size()) << c.data;
        // The whole pixels per module within 180 scale the widths: 70 modules would give 2, so a
        // bar of 3 modules would be 6 pixels wide. Positions are not compared here.
        const int perModule = 180 / modules;
        for (size_t i = 0; i < reference.size(); ++i)
            EXPECT_EQ(r.bars[i].width(), reference[i].second * perModule) << c.data << " bar " << i;
    }
}

TEST(PluginBarcode, TooNarrowForItsSymbolIsLeftOut)
{
    // The code A012005A has eight characters of at least seven modules each, and 56 or more
    // modules cannot get a pixel each in a box 20 wide.
    const auto plugin = parsed(edited(barcodeDocument(), "elements[3].width", 20));
    const ResolvedElement r = ticketplugin::resolveTicket(plugin, demoStop())[3];
    EXPECT_FALSE(r.drawn);
    const QImage image = ticketplugin::renderTicket(plugin, demoStop());
    // The picture is checked besides the flag: the narrowed box must stay white, without part of a
    // symbol in it.
    EXPECT_EQ(darkPixels(image, QRect(10, 110, 20, 40)), 0);
}

// The ticket number drawn matches the digits in the plug-in's face, size and place.
TEST(PluginDrawing, TicketNumberPixels)
{
    const QString path = samplePath(QStringLiteral("Minimal.4SP"));
    const auto plugin = ticketplugin::loadPlugin(path);
    ASSERT_TRUE(plugin);
    // This box and the font settings below repeat the layout of the number in Minimal.4SP, so a
    // change to that sample must be made here too.
    const QRect numberBox(0, 2, 150, 82);
    // One digit and two digits, so centring is checked for different text widths.
    for (qint16 ticket : {qint16(7), qint16(23)}) {
        TicketInputs in = demoStop();
        in.ticketNumber = ticket;
        const QImage ticketImage = ticketplugin::renderTicket(*plugin, in);

        // Size and format must match the ticket's, as QImage's equality compares them besides the
        // pixels.
        QImage reference(ticketImage.size(), QImage::Format_RGB32);
        reference.fill(Qt::white);
        {
            QPainter p(&reference);
            QFont font(QStringLiteral("ＭＳ ゴシック"));
            // A pixel size, unlike a point size, does not depend on the resolution of the device.
            font.setPixelSize(70);
            font.setBold(true);
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(numberBox, Qt::AlignHCenter | Qt::AlignVCenter, QString::number(ticket));
        }
        const QRect inner = numberBox.adjusted(2, 0, -2, 0); // inside the outline
        // Two blank areas would compare equal as well, so the digits must first be seen to be
        // there.
        EXPECT_GT(darkPixels(ticketImage, inner), 300) << ticket;
        // Both pictures take their fonts from the same machine, so a substitute for the face does
        // not upset the exact match.
        EXPECT_EQ(ticketImage.copy(inner), reference.copy(inner)) << ticket;
        testsupport::saveArtifact(ticketImage, QStringLiteral("plugin-number-%1").arg(ticket));
    }
}

TEST(PluginDrawing, StaysInsideThePictureAndItsBoxes)
{
    // Both elements reach far beyond the 100 x 80 picture but stay within the format's limit of
    // 1000, so they parse and have to be cut while drawing.
    QJsonObject doc = edited(
        plainDocument(), "elements",
        QJsonArray{
            QJsonObject{
                {"type", "box"}, {"x", 0}, {"y", 0}, {"width", 1000}, {"height", 1000}, {"fill", "#000000"}},
            QJsonObject{{"type", "line"}, {"x1", 0}, {"y1", 0}, {"x2", 1000}, {"y2", 0}, {"width", 5}}});
    const auto plugin = parsed(doc);
    // Larger than the ticket, so that paint outside 100 x 80 lands where it can be counted.
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        ticketplugin::drawTicket(plugin, p, demoStop());
        // The painter is handed back as it was.
        EXPECT_FALSE(p.hasClipping());
    }
    // The black box covers the whole ticket, hence exactly 8000 dark pixels. The next two areas,
    // right of x 100 and below y 80, together cover the rest of the image.
    EXPECT_EQ(darkPixels(image, QRect(0, 0, 100, 80)), 100 * 80);
    EXPECT_EQ(darkPixels(image, QRect(100, 0, 200, 300)), 0);
    EXPECT_EQ(darkPixels(image, QRect(0, 80, 300, 220)), 0);

    // A text longer than its box: clipped to the box, or squeezed into it with "fit".
    QJsonObject text = edited(plainDocument(), "elements[0]",
                              QJsonObject{{"type", "text"},
                                          {"x", 20},
                                          {"y", 20},
                                          {"width", 60},
                                          {"height", 30},
                                          {"text", "{stopname}{stopname}"},
                                          {"size", 20}});
    // Index 0 keeps the clipped picture and 1 the squeezed one, for the comparison after the loop.
    QImage drawn[2];
    for (bool fit : {false, true}) {
        const auto p = parsed(edited(text, "elements[0].fit", fit));
        const QImage img = ticketplugin::renderTicket(p, demoStop());
        // The box spans x 20 to 79 and y 20 to 49. The four areas are the strips left, right,
        // above and below it in the 100 x 80 picture.
        EXPECT_EQ(darkPixels(img, QRect(0, 0, 20, 80)) + darkPixels(img, QRect(80, 0, 20, 80)) +
                      darkPixels(img, QRect(20, 0, 60, 20)) + darkPixels(img, QRect(20, 50, 60, 30)),
                  0)
            << fit;
        // Ink in the first and the last six columns shows that the text reaches both sides of the
        // box, whether cut or squeezed.
        EXPECT_GT(darkPixels(img, QRect(20, 20, 6, 30)), 0) << fit;
        EXPECT_GT(darkPixels(img, QRect(74, 20, 6, 30)), 0) << fit;
        drawn[fit ? 1 : 0] = img;
        testsupport::saveArtifact(img, fit ? QStringLiteral("plugin-fit") : QStringLiteral("plugin-clip"));
    }
    // Squeezed, all eight characters show instead of the first three: more strokes in the same box.
    EXPECT_GT(darkPixels(drawn[1], drawn[1].rect()), darkPixels(drawn[0], drawn[0].rect()));
}

// A box at 10, 10 of 50 x 40 covers x 10 to 59 and y 10 to 49. With a 3 pixel line the outline
// takes columns 10 to 12 and 57 to 59, and the fill columns 13 to 56. A pen centred on the edge
// would spill onto column 9 and fail the first check.
TEST(PluginDrawing, BoxOutlineLiesInsideItsRectangle)
{
    QJsonArray elements;
    elements.append(QJsonObject{{"type", "box"},
                                {"x", 10},
                                {"y", 10},
                                {"width", 50},
                                {"height", 40},
                                {"lineWidth", 3},
                                {"color", "#FF0000"},
                                {"fill", "#00FF00"}});
    const QJsonObject doc = edited(plainDocument(), "elements", elements);
    const QImage image = ticketplugin::renderTicket(parsed(doc), demoStop());
    EXPECT_EQ(image.pixelColor(9, 10), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(12, 30), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(13, 30), QColor(Qt::green));
    // The far corner is where a size off by one shows: 59, 49 is the last outline pixel, 56, 46
    // the last of the fill, and 60, 50 is already outside.
    EXPECT_EQ(image.pixelColor(59, 49), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(56, 46), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(60, 50), QColor(Qt::white));
}

TEST(PluginDrawing, InvalidPathDrawsNothing)
{
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    // QImage copies share their data until one of them is changed, so painting on image would
    // leave this one white.
    const QImage blank = image;
    QPainter p(&image);
    // No path, a missing file and a file that is not a plug-in must end in the same way, without a
    // mark on the picture.
    for (const QString &path : {QString(), QStringLiteral("/no/such/file.4SP"),
                                writePlugin("not a plug-in", QStringLiteral("bad.4SP"))})
        KV4_DrawSeiriken(path, p, QStringLiteral("駅前"), QString(), QString(), 1, 1, 1, -1);
    // Painting must be over before the image is compared.
    p.end();
    EXPECT_EQ(image, blank);
}

TEST(PluginCalls, CommentGoesIntoEachKindOfTextBox)
{
    const QString path = writePlugin(bytesOf(barcodeDocument()));
    QPlainTextEdit plain;
    KV4_SetPlgComment(path, &plain);
    EXPECT_EQ(plain.toPlainText(), QStringLiteral("first line\nsecond line"));
    QTextEdit rich;
    KV4_SetPlgComment(path, &rich);
    EXPECT_EQ(rich.toPlainText(), QStringLiteral("first line\nsecond line"));
    QLineEdit line;
    KV4_SetPlgComment(path, &line);
    // A line edit holds a single line, so the line break in the notes arrives as a space.
    EXPECT_EQ(line.text(), QStringLiteral("first line second line"));

    // An invalid plug-in leaves the box as it was.
    KV4_SetPlgComment(writePlugin("{}", QStringLiteral("empty.4SP")), &plain);
    EXPECT_EQ(plain.toPlainText(), QStringLiteral("first line\nsecond line"));
    // A null box must be tolerated; the test passes by getting beyond this call.
    KV4_SetPlgComment(path, nullptr);
}

TEST(PluginCalls, CompanyNamesAreAppended)
{
    const QString path = writePlugin(bytesOf(barcodeDocument()));
    QComboBox list;
    // The entry made beforehand shows that the call appends and does not clear: 1 + 2 names make
    // 3.
    list.addItem(QStringLiteral("既存"));
    KV4_SetCorpAddList(path, &list);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.itemText(0), QStringLiteral("既存"));
    EXPECT_EQ(list.itemText(1), QStringLiteral("ミラトス交通"));
    EXPECT_EQ(list.itemText(2), QStringLiteral("ミラトス観光"));

    QComboBox none;
    // A valid plug-in without companies and a missing file both leave the list as it is.
    KV4_SetCorpAddList(writePlugin(bytesOf(plainDocument())), &none);
    KV4_SetCorpAddList(QStringLiteral("/no/such/file.4SP"), &none);
    EXPECT_EQ(none.count(), 0);
}

TEST(PluginCalls, InfoOfTheSamples)
{
    PlgInfo info;
    // A result of 1 means success. The test ends on anything else, as the record would then hold
    // nothing worth checking.
    ASSERT_EQ(KV4_GetPlgInfo(samplePath(QStringLiteral("Nw7Barcode.4SP")), info), 1);
    EXPECT_EQ(info.PrevWidth, 220);
    EXPECT_EQ(info.PrevHeight, 115);
    EXPECT_EQ(info.CanBarcode, 1);
    EXPECT_EQ(info.BarcodeCount, 1);
    // Mode 2 is route-flag; a sequential plug-in gives 1.
    EXPECT_EQ(info.BarcodeMode, 2);
    EXPECT_EQ(info.MaxKeitou, 999);
    EXPECT_EQ(info.StopFrom, 1);
    EXPECT_EQ(info.StopTo, 99);
    EXPECT_EQ(info.CorpCount, 2);

    // A second record, so that values of the first sample cannot pass for values of this one.
    PlgInfo plain;
    ASSERT_EQ(KV4_GetPlgInfo(samplePath(QStringLiteral("Minimal.4SP")), plain), 1);
    EXPECT_EQ(plain.CanDate, 0);
    EXPECT_EQ(plain.CanBarcode, 0);
    EXPECT_EQ(plain.BarcodeCount, 0);
    EXPECT_EQ(plain.CorpCount, 0);
}

// The samples fit the control panel's preview area (220 x 118) at their own size.
TEST(SamplePlugins, FitThePreviewArea)
{
    for (const char *file : {"Classic.4SP", "Nw7Barcode.4SP", "Minimal.4SP"}) {
        PlgInfo info;
        ASSERT_EQ(KV4_GetPlgInfo(samplePath(QLatin1String(file)), info), 1) << file;
        EXPECT_LE(info.PrevWidth, 220) << file;
        EXPECT_LE(info.PrevHeight, 118) << file;
        // A square picture passes too, since the height may equal the width.
        EXPECT_GE(info.PrevWidth, info.PrevHeight) << file << " is landscape";
    }
}

// The NW-7 sample's readable line goes with its barcode: the whole code or nothing.
TEST(SamplePlugins, Nw7ReadableLineIsBlankWithoutACode)
{
    const auto plugin = ticketplugin::loadPlugin(samplePath(QStringLiteral("Nw7Barcode.4SP")));
    ASSERT_TRUE(plugin);
    // Finds the element by its properties and not by its position, so reordering the sample file
    // does not break the test.
    const auto readable = std::find_if(plugin->elements.begin(), plugin->elements.end(), [](const auto &e) {
        return e.kind == Element::Kind::Text && e.needsCodes;
    });
    // The iterator is dereferenced below, so it must not be end().
    ASSERT_NE(readable, plugin->elements.end());
    // The resolved list is read at the same position as the element list, so the index carries
    // over.
    const size_t readableIndex = static_cast<size_t>(readable - plugin->elements.begin());
    // Route 2000 is past 1998, the highest number the route digits and the flag can express, and
    // so leaves the line blank like route 0 and the stops outside 1 to 99.
    struct Case {
        int route, stop;
        const char *line; // empty: blank
    } cases[] = {
        {.route = 12, .stop = 5, .line = "A012005B"},   {.route = 1011, .stop = 5, .line = "A012105B"},
        {.route = 999, .stop = 99, .line = "A999099B"}, {.route = 0, .stop = 5, .line = ""},
        {.route = 2000, .stop = 5, .line = ""},         {.route = -4, .stop = 5, .line = ""},
        {.route = 12, .stop = 100, .line = ""},         {.route = 12, .stop = 0, .line = ""},
    };
    for (const Case &c : cases) {
        TicketInputs in = demoStop();
        in.routeNumber = c.route;
        in.stopIndex = static_cast<qint16>(c.stop);
        const std::vector<ResolvedElement> resolved = ticketplugin::resolveTicket(*plugin, in);
        // The reference stays valid only while resolved lives, so the list is held in a variable.
        const ResolvedElement &line = resolved[readableIndex];
        const std::string label = std::to_string(c.route) + "/" + std::to_string(c.stop);
        EXPECT_EQ(line.text, QLatin1String(c.line)) << label;
        // An empty string begins with its terminating zero, which makes this false for the blank
        // rows.
        const bool coded = *c.line != 0;
        EXPECT_EQ(line.drawn, coded) << label;
        const QImage image = ticketplugin::renderTicket(*plugin, in);
        if (coded) {
            // The checks above would pass for a line that is resolved but not painted, so some
            // strokes must be visible as well.
            EXPECT_GT(darkPixels(image, readable->rect), 20) << label;
        } else {
            EXPECT_EQ(darkPixels(image, readable->rect), 0) << label << ": nothing in the readable line";
        }
        // The barcode beside it is drawn exactly when the line is.
        for (const ResolvedElement &r : resolved) {
            if (r.kind == Element::Kind::Barcode) {
                EXPECT_EQ(r.drawn, coded) << label;
            }
        }
    }
}

// Every sample drawn for a demo stop; the pictures are kept for the documentation.
TEST(SamplePlugins, RenderForADemoStop)
{
    const char *files[] = {"Classic.4SP", "Nw7Barcode.4SP", "Minimal.4SP"};
    for (const char *file : files) {
        const auto plugin = ticketplugin::loadPlugin(samplePath(QLatin1String(file)));
        ASSERT_TRUE(plugin) << file;
        TicketInputs in = demoStop();
        // Classic.4SP lists one company and Minimal.4SP none, so index 1 also tries an index
        // beyond the list.
        in.companyIndex = 1;
        const QImage image = ticketplugin::renderTicket(*plugin, in);
        EXPECT_EQ(image.size(), QSize(plugin->info.PrevWidth, plugin->info.PrevHeight));
        EXPECT_GT(darkPixels(image, image.rect()), 1000) << file;
        // With inputs in range no element may be left out; one that is gets reported by its index.
        for (const ResolvedElement &r : ticketplugin::resolveTicket(*plugin, in))
            EXPECT_TRUE(r.drawn) << file << " element " << r.index;
        // The name is the part before the dot in lower case, so Classic.4SP is saved as
        // ticket-classic.
        testsupport::saveArtifact(image,
                                  QStringLiteral("ticket-") +
                                      QString::fromLatin1(file).section(QLatin1Char('.'), 0, 0).toLower());
    }
}

} // namespace
