#pragma once

// The companion library: the system's dialogs and the code-page-932 byte-string functions.
// Every dialog is modal over its owner, non-native (it works offscreen) and Japanese.
// Texts are QString here; conversion to code page 932 happens inside where bytes matter.
// Paths stay QString throughout, because a Linux path may hold characters CP932 cannot.

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>

class QWidget;

// A date and time laid out as the 16-byte system-time record: eight 16-bit fields.
struct SystemTime {
    quint16 wYear = 0;
    quint16 wMonth = 0;
    quint16 wDayOfWeek = 0; // 0 = Sunday
    quint16 wDay = 0;
    quint16 wHour = 0;
    quint16 wMinute = 0;
    quint16 wSecond = 0;
    quint16 wMilliseconds = 0;
};
static_assert(sizeof(SystemTime) == 16, "the system-time record is 16 bytes");

// The digit-settings dialog of a digit cell with keta positions. It offers zero mode 0..3, each
// with a description, shift 0..keta-1 and zero filling 0..keta, starting from the values passed in
// (clamped into those ranges for display). Returns 1 when the user pressed OK, with the choice in
// the three arguments; any other result (0 on cancel) leaves them as they were passed in.
// Inner widgets: QRadioButton "zeroMode0".."zeroMode3", QSpinBox "shift", QSpinBox "fillZero",
// QDialogButtonBox "buttons".
qint32 Call_dlg100(QWidget *owner, qint16 keta, qint16 &zeroMode, qint16 &shift, qint16 &fillZero);

// A modal box showing text (the version box). Returns 1 when closed.
// Inner widgets: QLabel "text", QDialogButtonBox "buttons".
qint32 Call_dlg110(QWidget *owner, const QString &text);

// A date picker. It starts on the date in time when that is a valid date, otherwise on today.
// Returns 1 when a date was chosen: wYear, wMonth, wDay and wDayOfWeek are filled, the other
// fields keep their values. Returns 0 on cancel and leaves time unchanged.
// Inner widgets: QCalendarWidget "calendar", QDialogButtonBox "buttons".
qint32 Call_dlg111(QWidget *owner, SystemTime &time);

// A folder picker with the given title: the chosen folder, empty on cancel.
// The dialog is a QFileDialog (directories only). It opens in startIn, or in the working folder
// when startIn is empty.
QString Kv3FolderDlg(QWidget *owner, const QString &title, const QString &startIn = QString());

// A file picker for an existing file: the chosen path, empty on cancel.
// filters are Qt name filters, a description with its patterns in parentheses at the end
// ("Waveサウンド(*.wav)", "Sounds (*.wav *.mid)"), offered in their order. Patterns match regardless
// of letter case ("*.wav" finds "A.WAV"). The dialog is a QFileDialog; it opens in startIn, or in
// the working folder when startIn is empty.
QString Kv3FileDlg(QWidget *owner, const QStringList &filters, const QString &title,
                   const QString &startIn = QString());

// A colour chooser (QColorDialog) starting on colour (0x00BBGGRR). custom is the 17-entry
// custom-colour table: entries 0..15 are the chooser's 16 custom colours, entry 16 is kept unchanged.
// Returns 1 when a colour was chosen: colour holds it and custom holds the chooser's custom colours
// (an entry whose colour the user left alone keeps its value). Returns 0 on cancel, nothing changed.
qint32 Kv3ChooseColor(QWidget *owner, qint32 &colour, std::array<qint32, 17> &custom);

// A text naming the operating system.
QString GetOsInfo();

// The length of text in code page 932 bytes (a character CP932 cannot hold counts as one byte "?").
qint32 LenB_ASCII(const QString &text);

// count bytes of text in code page 932 from the 1-based byte position start, converted back to a
// string: fewer bytes when the text ends earlier, empty beyond its end or for start < 1 or count < 1.
// A double-byte character cut by either end of the range converts to nothing.
QString MidB_ASCII(const QString &text, qint32 start, qint32 count);

namespace companion {

// Whether a file name matches one of the patterns, regardless of letter case.
bool matchesPatterns(const QString &fileName, const QStringList &patterns);

} // namespace companion
