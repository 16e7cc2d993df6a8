#include "panel/mdlModelPanel.h"

#include "fare/TicketPages.h"

#include "panel/Form1.h"
#include "panel/PanelLayout.h"
#include "platform/Documents.h"
#include "platform/Failure.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Units.h"
#include "platform/Fonts.h"

#include <QFile>
#include <QImageReader>
#include <QLabel>

namespace mdlModelPanel {

namespace {

using platform::Failure;

constexpr int kCells = kDegitCellCount;

using Labels = std::array<QLabel *, kDegitCellCount + 1>;

QLabel *seiriNum(const Labels &labels, int n)
{
    QLabel *label = labels.at(static_cast<std::size_t>(n));
    if (label == nullptr)
        throw Failure(platform::IndexOutOfRange);
    return label;
}

void writeNumbers(const Labels &labels, int firstLabel, int firstNumber, bool zeroPad)
{
    for (int n = firstLabel; n <= kCells; ++n)
        seiriNum(labels, n)->setText(FullWidthNumber(firstNumber + (n - firstLabel), zeroPad));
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

void SetPanelDefaults(Form1 &panel)
{
    panel.setBackgroundPicture(panel.imgRes[0]);
    panel.imgRes[1] = panel.imgRes[0];
    panel.imgRes[2] = panel.imgRes[0];
}

QString FullWidthNumber(int k, bool zeroPad)
{
    return fare::fullWidthNumber(k, zeroPad);
}

void SeirikenNumSet(Form1 &panel, qint16 style, qint16 zeroPad)
{
    try {
        const bool pad = zeroPad != 0;
        const Labels &labels = panel.lblSeiriNum;
        QLabel *first = seiriNum(labels, 1);
        QFont font = first->font();
        font.setFamily(platform::faceFamily(QStringLiteral("ＭＳ Ｐゴシック")));
        first->setFont(font);
        if (style >= 2)
            first->setText(fare::ticketlessText(style));

        if (style == 0)
            writeNumbers(labels, 1, 1, pad);
        else if (style == 1)
            writeNumbers(labels, 1, 0, pad);
        else if (style >= 2 && style <= 11)
            writeNumbers(labels, 2, style % 2 == 0 ? 1 : 2, pad);

        font = first->font();
        // At the board's pixel size, times the zoom the board is shown at.
        font.setPixelSize(platform::pointsToPixels(style >= 2 && style <= 9 ? 12 : 14) * panel.zoom());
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

QString BacklightErrorText(int code)
{
    return QStringLiteral("エラーです。\r\n\r\nエラーコード：") + QString::number(code) +
           backlightRemark(code);
}

void ApplyBacklight(Form1 &panel, const PanelInfo &options, int mode)
{
    quint32 color = 0;
    try {
        if (mode < 0 || mode > 2)
            throw Failure(platform::IndexOutOfRange);
        const auto m = static_cast<std::size_t>(mode);
        // Per mode: the label colour, the "ユーザーパネル" option of its group and its picture.
        const qint32 colours[3] = {options.SeiriNumColorOff, options.SeiriNumColorOn1,
                                   options.SeiriNumColorOn2};
        const qint16 userPicture[3] = {options.PanelOffUser, options.PanelOn1User, options.PanelOn2User};
        const QString *files[3] = {&options.PanelOffFile, &options.PanelOn1File, &options.PanelOn2File};
        color = static_cast<quint32>(colours[m]) & 0x00FFFFFF;
        if (isSelected(options.PanelEach) && isSelected(userPicture[m])) {
            const QString &path = *files[m];
            // A missing user picture keeps the current one, without a word.
            if (platform::fileExists(path))
                panel.setBackgroundPicture(loadPicture(path));
        } else {
            panel.setBackgroundPicture(panel.imgRes[m]);
        }
    } catch (const Failure &failure) {
        QWidget *owner = panel.controlPanel() != nullptr ? panel.controlPanel() : &panel;
        platform::messageBox(owner, BacklightErrorText(failure.code()), QStringLiteral("エラー"),
                             platform::MsgIcon::Critical, platform::MsgButtons::Ok);
    }
    panel.setSeiriNumForeColor(color);
}

} // namespace mdlModelPanel
