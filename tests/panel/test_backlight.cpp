/*
 * Checks which background picture and label colour the panel shows in backlight modes 0, 1 and 2,
 * and what the user is told when a picture cannot be used. Most tests fill a PanelInfo through the
 * fixture's helpers, pass it with the panel and a mode to ApplyBacklight, then read the result
 * back from Form1 and from the recorded message boxes. Picture files are written into a temporary
 * folder first. The last two tests need no panel: they check the message text by failure code and
 * the rule for what counts as an existing file.
 */
#include "TestSupport.h"

#include "panel/Form1.h"
#include "panel/PanelPicture.h"
#include "panel/mdlModelPanel.h"
#include "platform/Documents.h"
#include "platform/Failure.h"
#include "platform/MessageBox.h"
#include "settingsfile/Records.h"
#include "MessageBoxRecorder.h"
#include "PanelWidgets.h"
#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A picture whose every pixel tells where it came from, so cutting and scaling show.
QImage patterned(int width, int height)
{
    // Red and green repeat every 256 pixels, and blue tells the repeats apart. Pixel (547, 285)
    // gets red 547 - 512 = 35, green 285 - 256 = 29 and blue 2 * 64 + 1 * 16 = 144, while (35, 29)
    // has the same red and green but blue 0. At 800 x 600, the largest size used here, blue
    // reaches 3 * 64 + 2 * 16 = 224 and still fits its byte.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 64 + (y / 256) * 16));
    }
    return image;
}

// Each test gets a fresh panel, fresh options and a folder for its files. The helpers only edit
// the options or write files; nothing reaches the panel until the test itself calls
// ApplyBacklight.
class Backlight : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Puts the built-in picture in place, so a test that expects a change starts from a known
        // picture.
        mdlModelPanel::SetPanelDefaults(panel);
        folder = testsupport::tempFolder();
    }

    QString writePicture(const QString &name, const QImage &image)
    {
        // QImage::save picks the format from the suffix of the name, so the caller decides between
        // BMP and PNG by naming the file.
        const QString path = QDir(folder).filePath(name);
        // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in
        // a function that returns a path.
        EXPECT_TRUE(image.save(path));
        return path;
    }

    QString writeText(const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir(folder).filePath(name);
        // The QFile closes when the function returns, so the bytes are on disk before the caller
        // hands the path on.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // The built-in and user option of a mode's group, and its picture.
    qint16 &builtInField(int mode)
    {
        // Modes 0, 1 and 2 index the array directly, so another mode would read past its end. The
        // result is a reference into the options, which lets callers assign through it.
        qint16 *fields[3] = {&options.PanelOffBuiltin, &options.PanelOn1Builtin, &options.PanelOn2Builtin};
        return *fields[mode];
    }
    qint16 &userField(int mode)
    {
        qint16 *fields[3] = {&options.PanelOffUser, &options.PanelOn1User, &options.PanelOn2User};
        return *fields[mode];
    }

    // Selects "個別に設定する" and the user picture of a mode with its path.
    void useUserPicture(int mode, const QString &path)
    {
        // The flags are numbers, with -1 for chosen and 0 for not chosen. Both pairs are set
        // together, automatic against individual and built-in against user, so that the options
        // never hold two choices of a pair at once.
        options.PanelAuto = 0;
        options.PanelEach = -1;
        builtInField(mode) = 0;
        userField(mode) = -1;
        QString *files[3] = {&options.PanelOffFile, &options.PanelOn1File, &options.PanelOn2File};
        *files[mode] = path;
    }

    // Swaps only the mode's own pair of flags. PanelAuto, PanelEach and the file path stay as an
    // earlier useUserPicture left them, so the individual choice remains in force.
    void useBuiltIn(int mode)
    {
        builtInField(mode) = -1;
        userField(mode) = 0;
    }

    void expectLabelColour(quint32 bgr)
    {
        // Starts at 1 because label 0 is the hidden spare.
        for (int n = 1; n <= 23; ++n)
            EXPECT_EQ(panel.seiriNumForeColor(n), bgr) << "label " << n;
    }

    // Declared ahead of the panel, so the recorder is there before the form is built and is
    // destroyed after it.
    platform::MessageBoxRecorder messages;
    Form1 panel;
    PanelInfo options;
    QString folder;
};

TEST_F(Backlight, DefaultsGiveTheBuiltInPictureToEveryMode)
{
    // SetUp has already applied the defaults once. Spoiling one holder and emptying the background
    // makes the second call do visible work; otherwise the checks below would pass on what SetUp
    // left.
    testsupport::widgets(panel).imgRes[1] = patterned(10, 10);
    panel.setBackgroundPicture(QImage());
    mdlModelPanel::SetPanelDefaults(panel);

    // The label options the panel starts with are the records' own defaults.
    const PanelInfo defaults;
    // Modes 1 and 2 share one default colour, so a test that must tell them apart has to set its
    // own.
    EXPECT_EQ(defaults.AutoSeiriNum, 1);
    EXPECT_EQ(defaults.SeiriNumColorOff, 0xFFFFFF);
    EXPECT_EQ(defaults.SeiriNumColorOn1, 0xC0FFC0);
    EXPECT_EQ(defaults.SeiriNumColorOn2, 0xC0FFC0);
    EXPECT_EQ(panel.backgroundPicture(), panelpicture::builtInPicture());
    for (const QImage &holder : testsupport::widgets(panel).imgRes)
        EXPECT_EQ(holder, panelpicture::builtInPicture());
}

TEST_F(Backlight, BuiltInPicturesChangeOnlyTheLabelColour)
{
    const quint32 expected[3] = {0xFFFFFF, 0xC0FFC0, 0xC0FFC0};
    for (int mode : {0, 1, 2}) {
        // Empties the background before each mode, so the picture of the previous pass cannot
        // satisfy the check.
        panel.setBackgroundPicture(QImage());
        mdlModelPanel::ApplyBacklight(panel, options, mode);
        EXPECT_EQ(panel.backgroundPicture(), panelpicture::builtInPicture()) << mode;
        expectLabelColour(expected[mode]);
    }
    EXPECT_TRUE(messages.entries().isEmpty());
}

TEST_F(Backlight, AutomaticChoiceIgnoresTheUserPictures)
{
    const QString path = writePicture(QStringLiteral("on1.bmp"), patterned(300, 200));
    useUserPicture(1, path);
    // Turns round only the automatic and individual flags. The user flag of mode 1 and its valid
    // file stay set, so these two flags alone decide that the file is ignored.
    options.PanelAuto = -1;
    options.PanelEach = 0;
    mdlModelPanel::ApplyBacklight(panel, options, 1);
    EXPECT_EQ(panel.backgroundPicture(), panelpicture::builtInPicture());
}

TEST_F(Backlight, SmallUserPictureFillsTheTopLeftAndLeavesGrey)
{
    // Differs from the default 0xC0FFC0, so the colour check cannot pass on an untouched label.
    options.SeiriNumColorOn1 = 0x000000FF;
    const QImage picture = patterned(300, 200);
    useUserPicture(1, writePicture(QStringLiteral("small.bmp"), picture));
    mdlModelPanel::ApplyBacklight(panel, options, 1);

    EXPECT_TRUE(messages.entries().isEmpty());
    expectLabelColour(0x000000FF);
    // The grab draws the window with its children. Converting to RGB32 gives the pixels the same
    // opaque form as those of the source picture, so they can be compared directly.
    const QImage shown = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
    testsupport::saveArtifact(shown, QStringLiteral("panel-user-300x200"));
    // Stops here on a wrong size, since the pixel reads below reach the last column 547 and the
    // last row 285.
    ASSERT_EQ(shown.size(), QSize(548, 286));
    // Points the children do not cover.
    for (const QPoint p : {QPoint(0, 0), QPoint(5, 100), QPoint(299, 100), QPoint(283, 199), QPoint(150, 80)})
        EXPECT_EQ(shown.pixel(p), picture.pixel(p)) << p.x() << "," << p.y();
    // The points lie right at the picture's edge: columns 0 to 299 and rows 0 to 199 are picture,
    // so (300, 100) and (283, 200) are the first grey ones. Column 283 falls in the gap between
    // fare cells 11 and 12, which end at 280 and start at 286.
    const QRgb grey = Form1::faceColor().rgb();
    for (const QPoint p :
         {QPoint(300, 100), QPoint(283, 200), QPoint(400, 275), QPoint(547, 285), QPoint(520, 10)})
        EXPECT_EQ(shown.pixel(p), grey) << p.x() << "," << p.y();
}

TEST_F(Backlight, LargeUserPictureIsCutAtTheRightAndBottom)
{
    const QImage picture = patterned(800, 600);
    useUserPicture(2, writePicture(QStringLiteral("large.png"), picture));
    mdlModelPanel::ApplyBacklight(panel, options, 2);

    // The panel keeps the picture at full size; the cutting shows only in what is drawn. Were it
    // scaled to the window instead, the corner (547, 285) would show a pixel from near (799, 599)
    // and the comparison would fail.
    EXPECT_EQ(panel.backgroundPicture().size(), QSize(800, 600));
    const QImage shown = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (const QPoint p :
         {QPoint(0, 0), QPoint(547, 285), QPoint(530, 100), QPoint(3, 275), QPoint(300, 282)})
        EXPECT_EQ(shown.pixel(p), picture.pixel(p)) << p.x() << "," << p.y();
}

TEST_F(Backlight, BitmapGifAndJpegPicturesLoad)
{
    // A one-pixel red GIF, written out byte by byte (Qt reads GIF but does not write it).
    static const char gif[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
                              "!\xf9\x04\x00\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00"
                              "\x02\x02\x44\x01\x00;";
    // The length is given because the data contains zero bytes, at which a plain C string would
    // end. Subtracting 1 leaves out the terminator the compiler adds to the literal.
    useUserPicture(0, writeText(QStringLiteral("red.gif"), QByteArray(gif, sizeof(gif) - 1)));
    mdlModelPanel::ApplyBacklight(panel, options, 0);
    // A failed load would leave the built-in picture here, so the size is settled before the
    // colour of its single pixel is read.
    ASSERT_EQ(panel.backgroundPicture().size(), QSize(1, 1));
    EXPECT_EQ(panel.backgroundPicture().pixel(0, 0), qRgb(255, 0, 0));

    QImage blue(40, 30, QImage::Format_RGB32);
    blue.fill(qRgb(0, 0, 255));
    const QString jpeg = QDir(folder).filePath(QStringLiteral("blue.jpg"));
    ASSERT_TRUE(blue.save(jpeg, "JPEG", 100));
    useUserPicture(1, jpeg);
    mdlModelPanel::ApplyBacklight(panel, options, 1);
    ASSERT_EQ(panel.backgroundPicture().size(), QSize(40, 30));
    // JPEG is lossy even at quality 100, so the blue at the middle of the picture is only required
    // to be close to 255.
    EXPECT_GT(qBlue(panel.backgroundPicture().pixel(20, 15)), 240);

    // This picture has exactly the window's size. It is converted before comparing because QImage
    // equality also looks at the pixel format, and the loader may pick another one than RGB32.
    useUserPicture(2, writePicture(QStringLiteral("panel.bmp"), patterned(548, 286)));
    mdlModelPanel::ApplyBacklight(panel, options, 2);
    EXPECT_EQ(panel.backgroundPicture().convertToFormat(QImage::Format_RGB32), patterned(548, 286));
    EXPECT_TRUE(messages.entries().isEmpty());
}

TEST_F(Backlight, BuiltInOptionOfAModeBringsTheBuiltInPictureBack)
{
    useUserPicture(1, writePicture(QStringLiteral("on1.bmp"), patterned(100, 100)));
    mdlModelPanel::ApplyBacklight(panel, options, 1);
    // Proves the user picture was really showing; without that the return to the built-in one
    // would mean nothing.
    ASSERT_EQ(panel.backgroundPicture().size(), QSize(100, 100));
    // Mode 0 has its own pair of flags, so mode 1 still has its user picture selected while mode 0
    // goes back to the built-in one.
    useBuiltIn(0);
    mdlModelPanel::ApplyBacklight(panel, options, 0);
    EXPECT_EQ(panel.backgroundPicture(), panelpicture::builtInPicture());
    expectLabelColour(0xFFFFFF);
}

TEST_F(Backlight, MissingUserPictureKeepsThePreviousPictureSilently)
{
    const QImage first = patterned(120, 80);
    useUserPicture(1, writePicture(QStringLiteral("on1.png"), first));
    mdlModelPanel::ApplyBacklight(panel, options, 1);
    options.SeiriNumColorOn2 = 0x00FF0000;

    // Four ways of having no usable file: an empty path, a name that does not exist, a folder, and
    // a dot file. The dot file holds a valid 10 x 10 picture, so only its hidden name can be the
    // reason it is passed over, and the size 120 x 80 shows that it was.
    for (const QString &path : {QString(), QDir(folder).filePath(QStringLiteral("nothing.bmp")), folder,
                                writePicture(QStringLiteral(".hidden.png"), patterned(10, 10))}) {
        useUserPicture(2, path);
        mdlModelPanel::ApplyBacklight(panel, options, 2);
        EXPECT_EQ(panel.backgroundPicture().size(), first.size()) << path.toStdString();
        // The label colour of the new mode applies even though its picture does not.
        expectLabelColour(0x00FF0000);
    }
    EXPECT_TRUE(messages.entries().isEmpty());
}

TEST_F(Backlight, FileThatIsNotAPictureGivesCode481)
{
    options.SeiriNumColorOff = 0x0000FFFF;
    // The suffix promises a bitmap but the content is text. The file exists, so it is not passed
    // over like a missing one and the user gets a message.
    useUserPicture(0, writeText(QStringLiteral("broken.bmp"), QByteArray("this is no picture\r\n")));
    // Sets the picture that must survive the failure; the holder still has the built-in one from
    // SetUp.
    panel.setBackgroundPicture(testsupport::widgets(panel).imgRes[1]);
    mdlModelPanel::ApplyBacklight(panel, options, 0);

    // Must hold before front() is used, which needs at least one entry.
    ASSERT_EQ(messages.entries().size(), 1);
    const auto &box = messages.entries().front();
    EXPECT_EQ(box.title, QStringLiteral("エラー"));
    EXPECT_EQ(box.icon, platform::MsgIcon::Critical);
    EXPECT_EQ(box.buttons, platform::MsgButtons::Ok);
    EXPECT_EQ(box.text, QStringLiteral("エラーです。\r\n\r\nエラーコード：481"
                                       "　指定した画像の内容が不正です。この部分では扱えません。"));
    EXPECT_EQ(panel.backgroundPicture(), panelpicture::builtInPicture());
    // The failure stops neither the message nor the colour: the labels still take the colour of
    // mode 0.
    expectLabelColour(0x0000FFFF);
}

// What is not a regular picture file never holds the window: a FIFO, socket, device, folder or link
// loop is passed over silently like a missing picture.
TEST_F(Backlight, NonFilesAsUserPicturesAreSilent)
{
    const QImage first = patterned(120, 80);
    useUserPicture(1, writePicture(QStringLiteral("on1.png"), first));
    mdlModelPanel::ApplyBacklight(panel, options, 1);
    for (const testsupport::NotADocument kind : testsupport::kNotDocuments) {
        // The number of the kind keeps the names apart, as all of them are made in one folder.
        const QString path = QDir(folder).filePath(QStringLiteral("kind%1.bmp").arg(int(kind)));
        ASSERT_TRUE(testsupport::makeNotADocument(kind, path)) << testsupport::nameOf(kind);
        useUserPicture(2, path);
        {
            // The inner block limits the watchdog to the one call under test. Opening a FIFO that
            // has no writer normally blocks, so a loader that simply opened the path would hang
            // here.
            testsupport::Watchdog watchdog(5000,
                                           std::string("a ") + testsupport::nameOf(kind) + " user picture");
            mdlModelPanel::ApplyBacklight(panel, options, 2);
        }
        EXPECT_EQ(panel.backgroundPicture().size(), first.size()) << testsupport::nameOf(kind);
    }
    EXPECT_TRUE(messages.entries().isEmpty());
}

// A picture file past the cap, or one whose declared size would take more memory than decoding may
// allocate, is refused as a picture that cannot be used here, without decoding it.
TEST_F(Backlight, OversizedPicturesGiveCode481)
{
    // A BMP header declaring 30000 x 30000 pixels of 24 bits (2.7 GB) and no pixel data.
    QByteArray bomb("BM");
    // Appends the lowest byte first, as BMP headers require: 30000 is 0x7530 and goes out as 30 75
    // 00 00.
    auto le32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            bomb.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto le16 = [&](quint16 v) { bomb.append(testsupport::le16(v)); };
    // The file header takes 2 + 4 + 4 + 4 = 14 bytes and the information header 40, so both the
    // file size and the offset of the pixels are 54. The six zeros at the end fill the remaining
    // fields of the information header.
    le32(54);
    le32(0);
    le32(54);
    le32(40);
    le32(30000);
    le32(30000);
    le16(1);
    le16(24);
    for (int i = 0; i < 6; ++i)
        le32(0);
    const QString bigFile = QDir(folder).filePath(QStringLiteral("big.bmp"));
    // One byte past the cap, the smallest size that must be refused.
    ASSERT_TRUE(testsupport::makeSizedFile(bigFile, platform::caps::kPictureFile + 1));
    // The two files fail for different reasons: the first is only 54 bytes long but declares a
    // huge picture, the second is too long as a file.
    const QString cases[] = {writeText(QStringLiteral("bomb.bmp"), bomb), bigFile};
    for (const QString &path : cases) {
        // Both passes share one recorder, so it is emptied to make the count of 1 below belong to
        // this file.
        messages.clear();
        panel.setBackgroundPicture(testsupport::widgets(panel).imgRes[1]);
        useUserPicture(0, path);
        {
            testsupport::Watchdog watchdog(10000, "an oversized picture");
            mdlModelPanel::ApplyBacklight(panel, options, 0);
        }
        ASSERT_EQ(messages.entries().size(), 1) << path.toStdString();
        EXPECT_EQ(messages.entries().front().text, mdlModelPanel::BacklightErrorText(platform::NotAPicture));
        EXPECT_EQ(panel.backgroundPicture(), testsupport::widgets(panel).imgRes[1]) << path.toStdString();
    }
}

TEST(BacklightMessage, RemarkByFailureCode)
{
    const QString internal = QStringLiteral(
        "　内部的なエラーです。ハルネスへ報告してください。エラー場所：frmCtl.Option4_Click()");
    const QString notFound = QStringLiteral("　画像ファイルが見つからないか、指定している場所が不正です。");
    const QString device = QStringLiteral("　デバイスエラーもしくは準備が出来ていません。");
    // Three groups of codes have a remark, and 6, 9 and 52 have none. Code 52 lies between 51 and
    // 53, which both have one, so the choice goes by single codes and not by a range.
    const struct {
        int code;
        QString remark;
    } cases[] = {
        {.code = 7, .remark = internal},  {.code = 28, .remark = internal}, {.code = 51, .remark = internal},
        {.code = 53, .remark = notFound}, {.code = 75, .remark = notFound}, {.code = 76, .remark = notFound},
        {.code = 57, .remark = device},   {.code = 68, .remark = device},   {.code = 6, .remark = QString()},
        {.code = 9, .remark = QString()}, {.code = 52, .remark = QString()}};
    for (const auto &c : cases) {
        // The text is a fixed opening, the number and the remark joined without a separator; the
        // remarks bring their own leading full-width space. For code 6 the text ends with the
        // number.
        EXPECT_EQ(mdlModelPanel::BacklightErrorText(c.code),
                  QStringLiteral("エラーです。\r\n\r\nエラーコード：") + QString::number(c.code) + c.remark)
            << c.code;
    }
}

TEST(BacklightFiles, FileExistsOnlyForNormalFiles)
{
    const QString folder = testsupport::tempFolder();
    const QString file = QDir(folder).filePath(QStringLiteral("panel.bmp"));
    // The temporary QFile creates an empty file and closes it at the end of the statement. An
    // empty file is enough, since existence does not depend on the content.
    QFile(file).open(QIODevice::WriteOnly);
    const QString hidden = QDir(folder).filePath(QStringLiteral(".panel.bmp"));
    QFile(hidden).open(QIODevice::WriteOnly);
    EXPECT_TRUE(platform::fileExists(file));
    // The four refusals are the same kinds of path that
    // MissingUserPictureKeepsThePreviousPictureSilently feeds to the panel.
    EXPECT_FALSE(platform::fileExists(QString()));
    EXPECT_FALSE(platform::fileExists(folder));
    EXPECT_FALSE(platform::fileExists(hidden));
    EXPECT_FALSE(platform::fileExists(QDir(folder).filePath(QStringLiteral("none.bmp"))));
}

} // namespace
