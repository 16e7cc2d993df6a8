/*
 * Fills the panel's fare cells and ticket-number labels and switches its background with the
 * backlight mode. The options window supplies the choices: for mode m, Command5[m] holds the label
 * colour and txtSelectPanel[m] the path of a user picture, while the panel's imgRes[m] holds the
 * picture used otherwise. Helpers report trouble by throwing Failure; SeirikenNumSet and
 * ApplyBacklight catch it and show a message box, so a Failure does not reach their callers.
 */
#include "panel/mdlModelPanel.h"

#include "panel/Form1.h"
#include "panel/PanelLayout.h"
#include "platform/Documents.h"
#include "platform/Failure.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Units.h"
#include "settings/frmOption.h"
#include "widgets/M_Degit.h"

#include <QCheckBox>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVariant>

namespace mdlModelPanel {

namespace {

using platform::Failure;

constexpr int kCells = panellayout::kCellCount;

QLabel *seiriNum(Form1 &panel, int n)
{
    // at() checks the index range; the null test covers a label that has not been created.
    QLabel *label = panel.lblSeiriNum.at(static_cast<std::size_t>(n));
    if (label == nullptr)
        throw Failure(platform::IndexOutOfRange);
    return label;
}

QString firstColumnText(int style)
{
    // The wording changes with every second style; the two styles of a pair differ only in the
    // number label 2 starts with. Styles 10 and 11 fall to the default and leave the first label
    // empty.
    switch (style) {
    case 2:
    case 3: return QStringLiteral("な し");
    case 4:
    case 5: return QStringLiteral("無 券");
    case 6:
    case 7: return QStringLiteral("券なし");
    case 8:
    case 9: return QStringLiteral("券無し");
    default: return QString();
    }
}

void writeNumbers(Form1 &panel, int firstLabel, int firstNumber, bool zeroPad)
{
    // The number runs along with the label: starting at label 2 with number 1, label 23 shows 1 +
    // (23 - 2) = 22.
    for (int n = firstLabel; n <= kCells; ++n)
        seiriNum(panel, n)->setText(FullWidthNumber(firstNumber + (n - firstLabel), zeroPad));
}

// The failure codes of a picture that cannot be opened: a missing file or folder is "not found",
// one too large is not a usable picture, anything else a path or access failure.
int pictureFailureCode(platform::DocumentError error)
{
    switch (error) {
    case platform::DocumentError::NotFound:
    case platform::DocumentError::FolderNotFound: return platform::FileNotFound;
    case platform::DocumentError::TooLarge: return platform::NotAPicture;
    default: return platform::PathFileAccessFailure;
    }
}

// Loads a picture file; a reader failure becomes the failure code of its cause. Only a regular file
// within the picture cap is opened, and decoding may allocate at most the picture allocation limit,
// so neither a FIFO nor a picture declaring huge dimensions can hold or exhaust the program.
QImage loadPicture(const QString &path)
{
    // Declared before the reader, which only borrows the file, so the file is still open when the
    // reader is destroyed.
    const std::unique_ptr<QFile> file =
        platform::openForReading(path, platform::caps::kPictureFile, {.codeOf = pictureFailureCode});
    // This limit is static in QImageReader and so holds for later readers of the whole process
    // too; it has to be set before read().
    QImageReader::setAllocationLimit(platform::caps::kPictureAllocationMegabytes);
    QImageReader reader(file.get());
    QImage picture = reader.read();
    if (!picture.isNull())
        return picture;
    switch (reader.error()) {
    case QImageReader::DeviceError: throw Failure(platform::PathFileAccessFailure);
    default: throw Failure(platform::NotAPicture);
    }
}

QString backlightRemark(int code)
{
    // Each remark opens with a full-width space because it is appended directly to the code
    // number. A code not listed, such as the one for a mode out of range, gets no remark.
    switch (code) {
    case platform::OutOfMemory:
    case platform::OutOfStackSpace:
    case platform::InternalFailure:
        return QStringLiteral(
            "　内部的なエラーです。ハルネスへ報告してください。エラー場所：frmCtl.Option4_Click()");
    case platform::FileNotFound:
    case platform::PathFileAccessFailure:
    case platform::PathNotFound:
        return QStringLiteral("　画像ファイルが見つからないか、指定している場所が不正です。");
    case platform::DeviceIoFailure:
    case platform::DeviceUnavailable: return QStringLiteral("　デバイスエラーもしくは準備が出来ていません。");
    case platform::NotAPicture:
        return QStringLiteral("　指定した画像の内容が不正です。この部分では扱えません。");
    default: return QString();
    }
}

} // namespace

void ClearFares(Form1 &panel)
{
    // The cells are used without a null check, so all 23 must have been created before this is
    // called.
    for (int n = 1; n <= kCells; ++n)
        panel.Degit[static_cast<std::size_t>(n)]->setValue(QVariant(0));
}

void SetPanelDefaults(Form1 &panel, frmOption &options)
{
    options.Check1->setChecked(true);
    // These indexes are the backlight modes, and ApplyBacklight reads the colours back from here.
    // The labels themselves are not recoloured at this point.
    options.Command5[0]->setBackColor(0xFFFFFF);
    options.Command5[1]->setBackColor(0xC0FFC0);
    options.Command5[2]->setBackColor(0xC0FFC0);
    // imgRes[0] must already hold the built-in picture, because the background and the other two
    // holders are copied from it.
    panel.setBackgroundPicture(panel.imgRes[0]);
    panel.imgRes[1] = panel.imgRes[0];
    panel.imgRes[2] = panel.imgRes[0];
}

QString FullWidthNumber(int k, bool zeroPad)
{
    QString text = zeroPad ? QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0')) : QString::number(k);
    // The sign would use up one of the two places, so a negative number is padded by its
    // magnitude: -5 becomes -05, not -5.
    if (k < 0 && zeroPad)
        text = QStringLiteral("-%1").arg(-k, 2, 10, QLatin1Char('0'));
    for (QChar &c : text) {
        // Only digits are shifted into the full-width block at U+FF10, so 7 with padding ends as
        // ０７; a minus sign stays half-width.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            c = QChar(static_cast<char16_t>(0xFF10 + (c.unicode() - u'0')));
    }
    return text;
}

void SeirikenNumSet(Form1 &panel, qint16 style, qint16 zeroPad)
{
    try {
        const bool pad = zeroPad != 0;
        QLabel *first = seiriNum(panel, 1);
        QFont font = first->font();
        font.setFamily(QStringLiteral("ＭＳ Ｐゴシック"));
        first->setFont(font);
        // The first label gets words instead of a number from style 2 on. For styles 0 and 1 its
        // text comes from writeNumbers below.
        if (style >= 2)
            first->setText(firstColumnText(style));

        // Even styles from 2 on count from 1 at label 2, odd ones from 2. Style 4 thus ends with
        // 22 at label 23, while style 5 ends with 23, each number matching its label. A style
        // outside 0 to 11 writes no numbers.
        if (style == 0)
            writeNumbers(panel, 1, 1, pad);
        else if (style == 1)
            writeNumbers(panel, 1, 0, pad);
        else if (style >= 2 && style <= 11)
            writeNumbers(panel, 2, style % 2 == 0 ? 1 : 2, pad);

        // Read again so that the family set above is kept. The words of styles 2 to 9 use the
        // smaller size; numbers and the empty text use 14 points.
        font = first->font();
        font.setPixelSize(platform::pointsToPixels(style >= 2 && style <= 9 ? 12 : 14));
        first->setFont(font);
    } catch (const Failure &failure) {
        const QString crlf = QStringLiteral("\r\n");
        const QString text = QStringLiteral("エラーです！") + crlf + crlf + QStringLiteral("コード：") +
                             QString::number(failure.code()) + crlf + crlf + QStringLiteral("内容：") +
                             failure.description() + crlf + crlf +
                             QStringLiteral("モジュール：IniIO-SeirikenNumSet( )");
        platform::messageBox(&panel, text, QStringLiteral("エラー！"), platform::MsgIcon::Critical,
                             platform::MsgButtons::Ok);
    }
}

bool FileExists(const QString &path)
{
    return platform::fileExists(path);
}

QString BacklightErrorText(int code)
{
    return QStringLiteral("エラーです。\r\n\r\nエラーコード：") + QString::number(code) +
           backlightRemark(code);
}

void ApplyBacklight(Form1 &panel, frmOption &options, int mode)
{
    // Per mode: the "ユーザーパネル" option of its group.
    static constexpr std::array<int, 3> kUserPictureOption{6, 2, 5};
    // Stays 0, which is black, when the mode is out of range; the labels are then painted black.
    quint32 color = 0;
    try {
        if (mode < 0 || mode > 2)
            throw Failure(platform::IndexOutOfRange);
        const auto m = static_cast<std::size_t>(mode);
        // Read before the picture is touched, so a picture that fails to load still leaves the
        // mode's colour for the labels.
        color = options.Command5[m]->BackColor();
        const auto userOption = static_cast<std::size_t>(kUserPictureOption[m]);
        if (options.Option3[1]->isChecked() && options.Option3[userOption]->isChecked()) {
            const QString path = options.txtSelectPanel[m]->text();
            // A missing user picture keeps the current one, without a word.
            if (FileExists(path))
                panel.setBackgroundPicture(loadPicture(path));
        } else {
            panel.setBackgroundPicture(panel.imgRes[m]);
        }
    } catch (const Failure &failure) {
        // The box belongs to the control panel when one is set, otherwise to the board itself.
        QWidget *owner = panel.controlPanel() != nullptr ? panel.controlPanel() : &panel;
        platform::messageBox(owner, BacklightErrorText(failure.code()), QStringLiteral("エラー"),
                             platform::MsgIcon::Critical, platform::MsgButtons::Ok);
    }
    panel.setSeiriNumForeColor(color);
}

} // namespace mdlModelPanel
