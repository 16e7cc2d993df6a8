/*
 * Exercises the M_Degit number cell by its pixels: a test sets up a cell, assigns a value and
 * examines the picture that image(), render() or a widget grab returns. litMask cuts one position
 * out of a picture as a mask of one exact colour, and SegmentReader turns such masks back into
 * text by matching them with characters drawn alone, so expectations can be written as strings.
 * Most settings are made before setValue, because zero mode, fill and shift reach the picture at
 * the next draw. Further tests cover sizes, styles, fonts, reset, shared pictures under zoom and
 * the settings dialog, which is driven through a hook.
 */
#include "widgets/M_Degit.h"

#include "companion/DialogHook.h"
#include "platform/Fonts.h"
#include "platform/Colors.h"

#include "TestSupport.h"

#include <QDialog>
#include <QPainter>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>

namespace {

// Colour values are in BGR order, with blue in the high byte, so 0x00FF0000 is blue. The three
// must stay distinct, because the masks tell lit, unlit and background pixels apart by exact
// colour.
constexpr quint32 kLit = 0x0000FF00;  // green
constexpr quint32 kBase = 0x00404040; // dark grey
constexpr quint32 kBack = 0x00FF0000; // blue

// The pixels of one position that are exactly the lit colour.
QImage litMask(const QImage &image, int x0, int width, quint32 lit)
{
    // A one-bit mask drops the colours, so masks taken with different colours can be compared
    // directly. The fill is needed because a new QImage has undefined contents.
    QImage mask(width, image.height(), QImage::Format_Mono);
    mask.fill(0);
    // Only exact matches count: a pixel blended with its surroundings at the edge of a segment
    // stays 0.
    const QRgb want = platform::colorFromBgr(lit).rgb();
    // The height is the whole image's, while the columns run from x0 for width pixels; the caller
    // must keep x0 + width inside the image.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < width; ++x)
            if (image.pixel(x0 + x, y) == want)
                mask.setPixel(x, y, 1);
    return mask;
}

bool isEmptyMask(const QImage &mask)
{
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            if (mask.pixelIndex(x, y))
                return false;
    return true;
}

void setColours(M_Degit &d)
{
    d.setBackColor(kBack);
    d.setBaseForeColor(kBase);
    d.setDegitForeColor(kLit);
}

// Reads the characters a cell shows from its image: every position's lit pixels are compared with
// those of each character drawn alone. ' ' is an unlit position, '?' one that matches no character.
class SegmentReader {
public:
    // Draws each readable character in a one-position cell of the given size and style and keeps
    // its lit mask. A reader therefore fits only pictures of that same size and style, as the
    // shapes differ between them.
    SegmentReader(int degitSize, int degitStyle)
        : m_size(degitSize)
    {
        for (QChar c : QStringLiteral("0123456789-")) {
            M_Degit one;
            one.setKeta(1);
            one.setDegitSize(static_cast<qint16>(degitSize));
            one.setDegitStyle(static_cast<qint16>(degitStyle));
            // Mode -1 leaves the value as it is. In mode 0 the "0" would be blanked, its reference
            // mask would be empty, and unlit positions would then read as '0'.
            one.setZeroMode(-1);
            setColours(one);
            one.setValue(QString(c));
            m_glyphs.emplace(c.unicode(), litMask(one.image(), 0, M_Degit::positionWidth(degitSize), kLit));
        }
    }

    QString read(const QImage &image) const
    {
        const int pw = M_Degit::positionWidth(m_size);
        QString out;
        // Steps in whole positions, so a remainder narrower than one position is not read.
        for (int x = 0; x + pw <= image.width(); x += pw) {
            const QImage mask = litMask(image, x, pw, kLit);
            // Starts from the answer for no match, a space for an empty mask and '?' otherwise; a
            // matching glyph below replaces it.
            QChar found = QLatin1Char(isEmptyMask(mask) ? ' ' : '?');
            for (const auto &[c, glyph] : m_glyphs)
                if (glyph == mask)
                    found = QChar(c);
            out += found;
        }
        return out;
    }

private:
    int m_size;
    std::map<char16_t, QImage> m_glyphs;
};

// One row of the table below. The value is a QVariant because its type matters as well as its
// content: number, fraction and text take part. The name becomes part of the test's name, so it
// must be unique and made of letters, digits or underscores.
struct ShowCase {
    const char *name;
    QVariant value;
    int keta;
    int zeroMode;
    int fillZero;
    int shift;
    const char *shown; // one character per position, ' ' unlit
};

// Lets GoogleTest print a failing parameter by its name instead of as raw bytes.
std::ostream &operator<<(std::ostream &os, const ShowCase &c)
{
    return os << c.name;
}

// Stores a 16-bit integer in the variant, where QVariant(230) would hold an int.
QVariant n16(int v)
{
    return QVariant::fromValue<qint16>(static_cast<qint16>(v));
}

QVariant text(const char *s)
{
    return QVariant(QString::fromUtf8(s));
}

} // namespace

class DegitShows : public ::testing::TestWithParam<ShowCase> {};

TEST_P(DegitShows, LitPositionsInTheImage)
{
    const ShowCase &c = GetParam();
    // What is shown must not depend on the style, so each row runs in all three, with a reader
    // built for that style.
    for (int style = 0; style < 3; ++style) {
        SCOPED_TRACE(style);
        M_Degit d;
        d.setKeta(static_cast<qint16>(c.keta));
        d.setDegitStyle(static_cast<qint16>(style));
        setColours(d);
        d.setZeroMode(static_cast<qint16>(c.zeroMode));
        d.setFillZero(static_cast<qint16>(c.fillZero));
        d.setShift(static_cast<qint16>(c.shift));
        // Assigned last: zero mode, fill and shift take effect only when a value is next drawn.
        d.setValue(c.value);

        const QString expected = QString::fromUtf8(c.shown);
        const SegmentReader reader(0, style);
        EXPECT_EQ(reader.read(d.image()), expected);
        EXPECT_EQ(d.render(), d.image());
        // The accessible name is T: the shown characters from the first lit position on.
        const QString name = d.accessibleName();
        EXPECT_EQ(name, d.shownText());
        // The name lacks the leading blanks but keeps the trailing ones, so it is padded on the
        // left to the cell's width: 12 with shift 1 is named "12 " and becomes " 12 ". A name
        // longer than the cell is compared unpadded and fails.
        EXPECT_EQ(name.size() <= c.keta ? name.rightJustified(c.keta, QLatin1Char(' ')) : name, expected);
        // The stored value is what was assigned, whatever is shown.
        EXPECT_EQ(d.Value(), c.value);
    }
}

// The rows fix the order of steps: zero rules, zero fill, shift, then the cut to the last Keta
// characters. So 1234 with shift 1 becomes "1234 " and shows "234 " in four positions. Mode 0
// blanks zero, mode 1 shows it and reads empty text as 0, mode 2 blanks zero but turns -1 into 0,
// and mode 3 turns both -1 and empty text into 0. A blanked zero is not filled. Fill counts digits
// without the sign (-5 filled to 3 is "-005") and rounds fractions.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, DegitShows,
    ::testing::Values(ShowCase{"ZeroBlankInMode0", n16(0), 4, 0, 0, 0, "    "},
                      ShowCase{"ZeroShownInMode1", n16(0), 4, 1, 0, 0, "   0"},
                      ShowCase{"MinusOneIsZeroInMode2", n16(-1), 4, 2, 0, 0, "   0"},
                      ShowCase{"MinusOneIsZeroInMode3", n16(-1), 4, 3, 0, 0, "   0"},
                      ShowCase{"MinusOneInMode0", n16(-1), 4, 0, 0, 0, "  -1"},
                      ShowCase{"MinusOneInMode1", n16(-1), 4, 1, 0, 0, "  -1"},
                      ShowCase{"EmptyIsZeroInMode1", text(""), 4, 1, 0, 0, "   0"},
                      ShowCase{"EmptyIsZeroInMode3", text(""), 4, 3, 0, 0, "   0"},
                      ShowCase{"EmptyBlankInMode2", text(""), 4, 2, 0, 0, "    "},
                      ShowCase{"EmptyBlankInMode0", text(""), 4, 0, 0, 0, "    "},
                      ShowCase{"ZeroBlankInMode2", n16(0), 4, 2, 0, 0, "    "},
                      ShowCase{"NegativeModeChangesNothing", n16(0), 4, -1, 0, 0, "   0"},
                      ShowCase{"NegativeModeEmpty", text(""), 4, -1, 0, 0, "    "},
                      ShowCase{"FillZero", n16(5), 3, 0, 3, 0, "005"},
                      ShowCase{"FillZeroNegative", n16(-5), 4, 0, 3, 0, "-005"},
                      ShowCase{"FillZeroOfZeroInMode1", n16(0), 4, 1, 3, 0, " 000"},
                      ShowCase{"FillZeroOfBlankedZero", n16(0), 4, 2, 3, 0, "    "},
                      ShowCase{"FillZeroOfNumericText", text("7"), 4, 0, 2, 0, "  07"},
                      ShowCase{"FillZeroRoundsAFraction", QVariant(2.5), 4, 0, 1, 0, "   3"},
                      ShowCase{"FillZeroRoundsDown", QVariant(2.4), 4, 0, 2, 0, "  02"},
                      ShowCase{"FillZeroKeepsLongerNumbers", n16(1234), 4, 0, 2, 0, "1234"},
                      ShowCase{"LastKetaCharacters", n16(1234), 3, 0, 0, 0, "234"},
                      ShowCase{"ShiftLeavesRightBlank", n16(12), 4, 0, 0, 1, " 12 "},
                      ShowCase{"ShiftThenCut", n16(1234), 4, 0, 0, 1, "234 "},
                      ShowCase{"ShiftTwo", n16(5), 3, 0, 0, 2, "5  "},
                      ShowCase{"SpaceIsBlankInMode0", text(" "), 4, 0, 0, 0, "    "},
                      ShowCase{"SpaceIsBlankInMode1", text(" "), 4, 1, 0, 0, "    "},
                      ShowCase{"SpaceIsBlankInMode3", text(" "), 4, 3, 0, 0, "    "},
                      ShowCase{"TextZerosEqualZero", text("00"), 4, 0, 0, 0, "    "},
                      ShowCase{"TextMinusOneEqualsMinusOne", text("-1"), 4, 2, 0, 0, "   0"},
                      ShowCase{"TextKeptAsTyped", text("007"), 4, 0, 0, 0, " 007"},
                      ShowCase{"TextNotNumericNeverZero", text("0-"), 4, 1, 3, 0, "  0-"},
                      ShowCase{"DoubleZeroBlank", QVariant(0.0), 4, 0, 0, 0, "    "},
                      ShowCase{"IntegerValue", QVariant(230), 4, 0, 0, 0, " 230"},
                      ShowCase{"FullRow", text("8888"), 4, 0, 0, 0, "8888"},
                      ShowCase{"OnePosition", n16(97), 1, 0, 0, 0, "7"},
                      ShowCase{"FifteenPositions", text("123456789012345"), 15, 0, 0, 0, "123456789012345"}),
    [](const ::testing::TestParamInfo<ShowCase> &p) { return std::string(p.param.name); });

// Every size class: the cell's size, positions at their own x, digits filling the height.
class DegitSizes : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(DegitSizes, PositionsOfTheTableWidthFillTheHeight)
{
    const auto [size, style] = GetParam();
    struct Row {
        int width, height;
    };
    // Indexed by size class, so the order is fixed; class 3 is the smallest, not the largest.
    // Seven positions of class 0 make a cell of 91 by 20 pixels.
    const Row rows[4] = {{.width = 13, .height = 20},
                         {.width = 17, .height = 26},
                         {.width = 19, .height = 29},
                         {.width = 11, .height = 15}};
    const Row row = rows[size];
    M_Degit d;
    d.setKeta(7);
    d.setDegitSize(static_cast<qint16>(size));
    d.setDegitStyle(static_cast<qint16>(style));
    setColours(d);
    d.setValue(text("8888888"));
    // Keeps its own copy of the lit row, which is still needed after the value is emptied further
    // down.
    const QImage img = d.image();
    ASSERT_EQ(img.size(), QSize(7 * row.width, row.height));
    EXPECT_EQ(d.size(), img.size());
    EXPECT_EQ(d.sizeHint(), img.size());

    // Each position draws the same "8", exactly one position width apart.
    const QImage first = litMask(img, 0, row.width, kLit);
    // Without this, seven blank positions would equal one another and pass the loop below.
    ASSERT_FALSE(isEmptyMask(first));
    for (int i = 1; i < 7; ++i)
        EXPECT_EQ(litMask(img, i * row.width, row.width, kLit), first) << "position " << i;

    // The lit row covers the unlit row exactly.
    d.setValue(text(""));
    // Masks hold no colour, so the unlit row in the base colour can be compared pixel for pixel
    // with the lit row in the lit colour.
    EXPECT_EQ(litMask(d.image(), 0, img.width(), kBase), litMask(img, 0, img.width(), kLit));

    // The lit "8" reaches the top and bottom rows (or the row next to them).
    int top = -1;
    // Rows are scanned downwards: top is set once, at the first lit row, and bottom is overwritten
    // until the last. Neither can stay -1, as the mask was checked not to be empty.
    int bottom = -1;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            if (first.pixelIndex(x, y)) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
    EXPECT_LE(top, 1);
    EXPECT_GE(bottom, row.height - 2);
    testsupport::saveArtifact(img, QStringLiteral("degit_size%1_style%2").arg(size).arg(style));
}

// Four sizes by three styles give twelve tests; the size range must not exceed the four rows of
// the table.
INSTANTIATE_TEST_SUITE_P(Classes, DegitSizes,
                         ::testing::Combine(::testing::Range(0, 4), ::testing::Range(0, 3)));

TEST(DegitLook, UnlitRowUnderTheValue)
{
    M_Degit d;
    setColours(d);
    d.setValue(n16(7));
    const QImage img = d.image();
    const QRgb base = platform::colorFromBgr(kBase).rgb();
    const QRgb back = platform::colorFromBgr(kBack).rgb();
    // Unlit positions show the "8" in the unlit colour over the background.
    for (int i = 0; i < 3; ++i) {
        // A 7 in a new cell of four positions lights only the last one, so the loop checks the
        // first three. Each is 13 by 20, 260 pixels, and a comparison adds 1 to its count when it
        // holds.
        int unlit = 0;
        int background = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = i * 13; x < (i + 1) * 13; ++x) {
                unlit += img.pixel(x, y) == base;
                background += img.pixel(x, y) == back;
            }
        EXPECT_GT(unlit, 20) << i;
        EXPECT_GT(background, 20) << i;
    }
    EXPECT_EQ(img.pixel(0, 0), back);
}

TEST(DegitLook, StylesDiffer)
{
    QList<QImage> images;
    for (int style : {0, 1, 2}) {
        M_Degit d;
        d.setDegitStyle(static_cast<qint16>(style));
        setColours(d);
        d.setValue(n16(2345));
        images.append(d.image());
    }
    // All three pairs are compared, because two pictures that both differ from a third may still
    // equal each other.
    EXPECT_NE(images[0], images[1]);
    EXPECT_NE(images[1], images[2]);
    EXPECT_NE(images[0], images[2]);
    // Values other than 1 and 2 select style A.
    M_Degit other;
    other.setDegitStyle(9);
    setColours(other);
    other.setValue(n16(2345));
    EXPECT_EQ(other.image(), images[0]);
}

TEST(DegitLook, StyleALeans)
{
    // The slant of style A: the lit "1" sits further right in the top rows than in the bottom rows.
    M_Degit d;
    // One position makes the whole image a single glyph, and size 2, the tallest at 19 by 29,
    // gives the slant the most rows to show in.
    d.setKeta(1);
    d.setDegitSize(2);
    setColours(d);
    d.setValue(n16(1));
    const QImage mask = litMask(d.image(), 0, 19, kLit);
    // Mean column of the lit pixels in rows y0 up to but not including y1. A band without lit
    // pixels gives -1, left of any real column.
    auto meanX = [&](int y0, int y1) {
        double sum = 0;
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < mask.width(); ++x)
                if (mask.pixelIndex(x, y)) {
                    sum += x;
                    ++n;
                }
        return n ? sum / n : -1.0;
    };
    // Compares the top eight rows with the bottom eight of 29; half a pixel of margin keeps a tiny
    // difference from counting as a slant.
    EXPECT_GT(meanX(0, 8), meanX(21, 29) + 0.5);
}

TEST(DegitFonts, MissingFaceStillDraws)
{
    // An unknown face must still yield a usable font, marked as a substitute. Its blank character
    // is a plain space, while the real face uses '!', so the blank has to be taken from the font
    // record.
    const platform::SegmentFont sf =
        platform::makeSegmentFont(QStringLiteral("No Such Segment Face"), false, 13, 20, true);
    EXPECT_TRUE(sf.substitute);
    EXPECT_EQ(sf.blank, QLatin1Char(' '));
    QImage img(13, 20, QImage::Format_RGB32);
    img.fill(Qt::black);
    {
        // The inner scope ends the painter, so drawing is finished before the pixels are read.
        QPainter p(&img);
        p.setFont(sf.font);
        p.setPen(Qt::white);
        p.drawText(QPointF(0, sf.baseline), QStringLiteral("8"));
    }
    // White reads the same in BGR and RGB order. One fully white pixel is enough to show that
    // something was drawn.
    EXPECT_FALSE(isEmptyMask(litMask(img, 0, 13, 0x00FFFFFF)));

    const platform::SegmentFont &real = platform::segmentFont(QStringLiteral("M_DegitB"), 13, 20, true);
    EXPECT_FALSE(real.substitute);
    EXPECT_EQ(real.blank, QLatin1Char('!'));
}

TEST(DegitLifecycle, NewCellShowsOnlyItsBackground)
{
    M_Degit d;
    // Four positions of 13 pixels by default, 20 pixels high.
    EXPECT_EQ(d.image().size(), QSize(52, 20));
    EXPECT_EQ(d.size(), QSize(52, 20));
    const QRgb back = platform::colorFromBgr(0x808080).rgb();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 52; ++x)
            ASSERT_EQ(d.image().pixel(x, y), back);
    EXPECT_EQ(d.accessibleName(), QString());
    // The defaults of a new cell.
    EXPECT_EQ(d.BaseForeColor(), 0x969696u);
    EXPECT_EQ(d.DegitForeColor(), 0x72D2F8u);
    EXPECT_EQ(d.BackColor(), 0x808080u);
    EXPECT_EQ(d.Keta(), 4);
    EXPECT_EQ(d.DegitSize(), 0);
    EXPECT_EQ(d.DegitStyle(), 0);
    EXPECT_EQ(d.FillZero(), 0);
    EXPECT_EQ(d.ZeroMode(), 0);
    EXPECT_EQ(d.Shift(), 0);
    EXPECT_TRUE(d.UserSet());
    // The value is already 0 although nothing has been drawn for it, not even the unlit row; the
    // first draw brings that.
    EXPECT_EQ(d.Value(), n16(0));
    EXPECT_EQ(d.hwnd(), &d);
}

TEST(DegitLifecycle, SettingsWaitForTheNextDraw)
{
    M_Degit d;
    setColours(d);
    d.setValue(n16(0));
    const QImage blank = d.image();
    d.setZeroMode(1);
    d.setFillZero(2);
    d.setShift(1);
    d.setUserSet(false);
    EXPECT_EQ(d.image(), blank);
    // Assigning an equal value still redraws, and that is what brings the waiting settings into
    // the picture.
    d.setValue(n16(0));
    // Mode 1 shows the 0, fill 2 makes it "00", shift 1 adds a blank on the right, and the result
    // is right-aligned in four positions.
    EXPECT_EQ(SegmentReader(0, 0).read(d.image()), QStringLiteral(" 00 "));
    EXPECT_EQ(d.accessibleName(), QStringLiteral("00 "));
}

TEST(DegitLifecycle, KetaResizesAndRedraws)
{
    M_Degit d;
    setColours(d);
    d.setValue(n16(42));
    // A width of zero is refused and the old one stays; the size class 5 below is refused in the
    // same way.
    d.setKeta(0);
    EXPECT_EQ(d.Keta(), 4);
    EXPECT_EQ(d.size(), QSize(52, 20));
    // Unlike zero mode, fill and shift, a new width or size class redraws at once from the stored
    // value, with no setValue in between.
    d.setKeta(2);
    EXPECT_EQ(d.size(), QSize(26, 20));
    EXPECT_EQ(SegmentReader(0, 0).read(d.image()), QStringLiteral("42"));
    d.setDegitSize(5);
    EXPECT_EQ(d.DegitSize(), 0);
    d.setDegitSize(1);
    EXPECT_EQ(d.size(), QSize(34, 26));
    EXPECT_EQ(SegmentReader(1, 0).read(d.image()), QStringLiteral("42"));
}

TEST(DegitReset, LightsEveryPositionAndKeepsTheSettings)
{
    M_Degit d;
    d.setKeta(3);
    setColours(d);
    d.setZeroMode(3);
    d.setShift(1);
    d.setFillZero(2);
    // The reset bypasses the settings: drawn normally with shift 1 in three positions, "888" would
    // show as "88 ".
    d.ResetDegit(true);
    EXPECT_EQ(SegmentReader(0, 0).read(d.image()), QStringLiteral("888"));
    EXPECT_EQ(d.Value(), QVariant(QStringLiteral("888")));
    EXPECT_EQ(d.accessibleName(), QStringLiteral("888"));
    EXPECT_EQ(d.ZeroMode(), 3);
    EXPECT_EQ(d.Shift(), 1);
    EXPECT_EQ(d.FillZero(), 2);

    // Blanks the cell and stores empty text. Mode 3 would show that as 0, so this draw ignores the
    // settings too.
    d.ResetDegit(false);
    EXPECT_EQ(SegmentReader(0, 0).read(d.image()), QStringLiteral("   "));
    EXPECT_EQ(d.Value(), QVariant(QString()));
    EXPECT_EQ(d.accessibleName(), QString());
    EXPECT_EQ(d.ZeroMode(), 3);
    // The next draw uses the remembered settings again: empty is 0 in mode 3, then filled and shifted.
    d.setValue(d.Value());
    // Empty text becomes 0, fill 2 makes "00", and shift 1 gives "00 ", exactly three positions.
    EXPECT_EQ(SegmentReader(0, 0).read(d.image()), QStringLiteral("00 "));
}

TEST(DegitEvents, DoubleClickRaisesDblClick)
{
    M_Degit d;
    QSignalSpy spy(&d, &M_Degit::DblClick);
    QTest::mouseDClick(&d, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(spy.count(), 1);
}

TEST(DegitEvents, PaintShowsThePersistentImage)
{
    M_Degit d;
    setColours(d);
    d.setValue(n16(305));
    // The grab goes through the widget's paint event. It is converted to RGB32 because images in
    // different formats do not compare equal.
    const QImage painted = d.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(painted, d.image());
}

// A lit pixel anywhere in the image.
bool anyLit(const QImage &image)
{
    const QRgb lit = platform::colorFromBgr(kLit).rgb();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == lit)
                return true;
    return false;
}

// Zoomed, the cell keeps no image of its own and paints from pictures shared with other cells:
// what reaches the screen is still the cell drawn at that scale, and one cell's value never shows
// in another.
// At 1x, cells that look the same share one picture: a cell that differs from the one drawn
// before it in a single setting still shows its own, and a cell drawn again after many others
// shows what it shows.
TEST(DegitEvents, CellsThatLookAlikeShareOnlyTheSamePicture)
{
    // The order counts: the checks below use cell 0 as the unchanged look, cell 1 as the one
    // showing 240 and cell 2 as the one showing the same text. New entries belong at the end.
    const std::function<void(M_Degit &)> changes[] = {
        [](M_Degit &) {},
        [](M_Degit &d) { d.setValue(n16(240)); },
        [](M_Degit &d) { d.setValue(QStringLiteral("230")); }, // the same text as the number
        [](M_Degit &d) { d.setKeta(5); },
        [](M_Degit &d) { d.setDegitSize(2); },
        [](M_Degit &d) { d.setDegitStyle(1); },
        [](M_Degit &d) { d.setDegitForeColor(0x000000FF); },
        [](M_Degit &d) { d.setBaseForeColor(0x00808000); },
        [](M_Degit &d) { d.setBackColor(0x00000000); },
        [](M_Degit &d) {
            // Two steps, since the fill alone leaves the picture as it was; after the second
            // assignment the cell shows "0230".
            d.setFillZero(4); // shows at the next draw
            d.setValue(n16(230));
        },
    };
    // Sized from the list of changes, so a new entry gets its own cell.
    std::array<M_Degit, std::size(changes)> cells;
    for (size_t i = 0; i < cells.size(); ++i) {
        setColours(cells[i]);
        cells[i].setValue(n16(230));
        changes[i](cells[i]);
    }
    // Runs only after every cell is set up, so a picture wrongly shared between two looks would
    // show up as a difference here.
    for (size_t i = 0; i < cells.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cells[i].image(), cells[i].render());
    }
    EXPECT_EQ(cells[2].image(), cells[0].image()) << "the same look, drawn once";

    // A hundred other pictures later, the first cell drawn anew still shows its own.
    M_Degit other;
    setColours(other);
    for (int v = 1; v <= 100; ++v) {
        other.setValue(n16(v));
        // The result is dropped on purpose: the call is there to have each of the hundred pictures
        // made.
        other.image();
    }
    // Passing through 999 changes the look first, so the return to 240 has to find or draw its
    // picture again.
    cells[1].setValue(n16(999));
    cells[1].setValue(n16(240));
    EXPECT_EQ(cells[1].image(), cells[1].render());
}

TEST(DegitEvents, ZoomedPaintShowsTheCellDrawnAtTheZoom)
{
    struct Case {
        int zoom;
        qint16 size;
        qint16 style;
        qint16 keta;
    };
    // Each entry is zoom, size, style and width; together they cover zooms 2 to 4, all four size
    // classes and all three styles.
    for (const Case c : {Case{2, 0, 0, 4}, Case{3, 2, 1, 3}, Case{4, 1, 2, 5}, Case{4, 3, 0, 4}}) {
        SCOPED_TRACE(::testing::Message() << "x" << c.zoom << " size " << c.size << " style " << c.style);
        // The two cells differ in nothing but their value, the closest case for one to show the
        // other's picture.
        std::array<M_Degit, 2> cells;
        for (M_Degit &d : cells) {
            setColours(d);
            d.setKeta(c.keta);
            d.setDegitSize(c.size);
            d.setDegitStyle(c.style);
            d.setZoom(c.zoom);
        }
        cells[0].setValue(n16(305));
        cells[1].setValue(QVariant(QString()));
        const QImage first = cells[0].grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage second = cells[1].grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The first case gives 4 positions of 13 by 20 pixels, 52 by 20, and at zoom 2 a picture
        // of 104 by 40.
        ASSERT_EQ(first.size(),
                  QSize(c.keta * M_Degit::positionWidth(c.size), M_Degit::cellHeight(c.size)) * c.zoom);
        EXPECT_EQ(first, cells[0].render(c.zoom));
        EXPECT_EQ(first, cells[0].image());
        EXPECT_EQ(second, cells[1].render(c.zoom));
        EXPECT_TRUE(anyLit(first));
        EXPECT_FALSE(anyLit(second)) << "the blank cell shows no lit segment";
        EXPECT_EQ(cells[0].shownText().trimmed(), QStringLiteral("305"));
        // Painted again after the other: unchanged.
        EXPECT_EQ(cells[0].grab().toImage().convertToFormat(QImage::Format_RGB32), first);
    }
}

class DegitDialog : public ::testing::Test {
protected:
    // The hooks capture locals of the test body by reference, so one must not stay set for a
    // dialog opened by a later test.
    void TearDown() override { companion::setDialogHook({}); }
};

TEST_F(DegitDialog, ConfirmedChoiceIsStoredAndDrawn)
{
    M_Degit d;
    d.setKeta(3);
    setColours(d);
    d.setValue(n16(0));
    int seenShiftMax = -1;
    // Stands in for the user while the dialog is up. The object names must match those the dialog
    // gives its widgets, as findChild returns null for an unknown name.
    companion::setDialogHook([&](QDialog &dlg) {
        dlg.findChild<QRadioButton *>(QStringLiteral("zeroMode1"))->setChecked(true);
        auto *shift = dlg.findChild<QSpinBox *>(QStringLiteral("shift"));
        seenShiftMax = shift->maximum();
        shift->setValue(1);
        dlg.findChild<QSpinBox *>(QStringLiteral("fillZero"))->setValue(2);
        dlg.accept();
    });
    EXPECT_EQ(d.ShowSetDlg(), 1);
    // The largest shift is one less than the three positions, so at least one character stays in
    // view.
    EXPECT_EQ(seenShiftMax, 2);
    EXPECT_EQ(d.ZeroMode(), 1);
    EXPECT_EQ(d.Shift(), 1);
    EXPECT_EQ(d.FillZero(), 2);
    // No value is assigned after the dialog, so confirming it must redraw the cell by itself: 0 is
    // shown, filled to "00" and shifted to "00 ".
    EXPECT_EQ(SegmentReader(0, 0).read(d.image()), QStringLiteral("00 "));
}

TEST_F(DegitDialog, CancelHandsBackTheValuesPassedIn)
{
    M_Degit d;
    d.setKeta(4);
    setColours(d);
    d.setZeroMode(-1); // kept by the setter; the dialog cannot show it
    d.setShift(2);
    d.setValue(n16(0));
    // Changes two controls before rejecting, so the checks below would notice any choice that
    // leaked into the cell.
    companion::setDialogHook([&](QDialog &dlg) {
        dlg.findChild<QRadioButton *>(QStringLiteral("zeroMode3"))->setChecked(true);
        dlg.findChild<QSpinBox *>(QStringLiteral("shift"))->setValue(0);
        dlg.reject();
    });
    EXPECT_NE(d.ShowSetDlg(), 1);
    EXPECT_EQ(d.ZeroMode(), -1);
    EXPECT_EQ(d.Shift(), 2);
    EXPECT_EQ(d.FillZero(), 0);
    // Still the picture drawn before the dialog: mode -1 keeps the 0, shift 2 makes "0  ", and
    // four positions put one blank before it.
    EXPECT_EQ(SegmentReader(0, 0).read(d.image()), QStringLiteral(" 0  "));
}
