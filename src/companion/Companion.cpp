/*
 * Builds modal Qt dialogs for digit settings, a message, a date, a folder, a file and a colour,
 * and forwards a few text helpers to the platform layer. A dialog function first loads the
 * Japanese Qt texts, builds its dialog on the stack, runs it through runDialog() and reads the
 * widgets before the dialog goes out of scope. Where the caller's arguments carry the result, they
 * are written only after Accepted, so a cancel leaves them untouched. The state that outlives a
 * call is the process-wide dialog hook, the flag for the loaded texts and QColorDialog's own
 * static custom colours.
 */
#include "companion/Companion.h"

#include "companion/DialogHook.h"
#include "platform/Cp932.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Time.h"
#include "platform/Colors.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QCalendarWidget>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace companion {

namespace {
// One per process, like the modal dialogs it stands in for: a test installs it around the dialogs
// it drives.
DialogHook &hookSlot()
{
    // Being local to the function, the slot is constructed on first use, so a hook can be
    // installed at any point of start-up.
    static DialogHook hook;
    return hook;
}
} // namespace

// Replaces the current hook; hooks do not stack. A caller that wants the earlier one back must
// copy dialogHook() first.
void setDialogHook(DialogHook hook)
{
    hookSlot() = std::move(hook);
}

// The reference is to the slot itself, so it shows whatever a later setDialogHook() puts there.
const DialogHook &dialogHook()
{
    return hookSlot();
}

namespace {

// Qt's own dialog texts (colour chooser, file dialog) in Japanese, loaded once.
void ensureJapaneseQtTexts()
{
    static bool done = false;
    // Without an application object nothing can own or install the translator; returning before
    // the flag is set lets a later call try again.
    if (done || !QCoreApplication::instance())
        return;
    // Set before loading, so a missing translation file is looked for once and not on every
    // dialog.
    done = true;
    // The application owns the translator, which must live as long as it is installed. One that
    // failed to load is deleted at once.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

// Runs a built dialog modally, or hands it to the test hook; returns the dialog's result.
int runDialog(QDialog &dialog)
{
    // Has to be set before exec(), which would otherwise make the dialog modal to the whole
    // application instead of its owner's window.
    dialog.setWindowModality(Qt::WindowModal);
    if (const DialogHook &hook = hookSlot()) {
        // A hook that returns without calling accept() or reject() therefore counts as a cancel.
        dialog.setResult(QDialog::Rejected);
        hook(dialog);
        return dialog.result();
    }
    return dialog.exec();
}

// The button texts are set by hand, so they do not depend on the Qt translation having loaded. The
// dialog owns the returned box; the caller still has to put it in a layout.
QDialogButtonBox *okCancelButtons(QDialog &dialog)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->setObjectName(QStringLiteral("buttons"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

} // namespace

// An empty pattern list matches nothing.
bool matchesPatterns(const QString &fileName, const QStringList &patterns)
{
    for (const QString &p : patterns) {
        // This object only supplies the converted pattern text. pattern() does not carry options,
        // so the case option is given again below.
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(
                                        p, QRegularExpression::UnanchoredWildcardConversion),
                                    QRegularExpression::CaseInsensitiveOption);
        // The whole name has to match: "*.wav" accepts "A.WAV" but not "a.wav.bak".
        const QRegularExpression anchored(QRegularExpression::anchoredPattern(re.pattern()),
                                          QRegularExpression::CaseInsensitiveOption);
        if (anchored.match(fileName).hasMatch())
            return true;
    }
    return false;
}

} // namespace companion

using companion::runDialog;

qint32 Call_dlg100(QWidget *owner, qint16 keta, qint16 &zeroMode, qint16 &shift, qint16 &fillZero)
{
    // At least one digit, so that the shift range 0..digits-1 never turns negative: keta 0 gives a
    // shift of 0..0 and a filling of 0..1.
    const int digits = std::max<int>(keta, 1);
    companion::ensureJapaneseQtTexts();
    QDialog dialog(owner);
    dialog.setWindowTitle(QStringLiteral("桁表示の設定"));

    auto *modeBox = new QGroupBox(QStringLiteral("ゼロの表示"), &dialog);
    auto *modeLayout = new QVBoxLayout(modeBox);
    auto *modeGroup = new QButtonGroup(&dialog);
    static const char *const kModeTexts[4] = {
        "0: ゼロと空欄は何も表示しない",
        "1: ゼロと空欄を「0」と表示する",
        "2: −1を「0」と表示し、ゼロは表示しない",
        "3: −1・ゼロ・空欄を「0」と表示する",
    };
    for (int m = 0; m < 4; ++m) {
        auto *radio = new QRadioButton(QString::fromUtf8(kModeTexts[m]), modeBox);
        radio->setObjectName(QStringLiteral("zeroMode%1").arg(m));
        // The button's id is the zero mode itself, which is how the choice is read back after OK.
        modeGroup->addButton(radio, m);
        modeLayout->addWidget(radio);
    }
    // An unknown mode falls back to 0; the group has no button for other ids, and button() would
    // return null.
    const int shownMode = (zeroMode >= 0 && zeroMode <= 3) ? zeroMode : 0;
    modeGroup->button(shownMode)->setChecked(true);

    auto *shiftBox = new QSpinBox(&dialog);
    shiftBox->setObjectName(QStringLiteral("shift"));
    shiftBox->setRange(0, digits - 1);
    // With keta 4, a stored shift of 7 is shown as 3. Pressing OK then returns 3 even if the user
    // changed nothing.
    shiftBox->setValue(std::clamp<int>(shift, 0, digits - 1));
    auto *fillBox = new QSpinBox(&dialog);
    fillBox->setObjectName(QStringLiteral("fillZero"));
    fillBox->setRange(0, digits);
    // Shown in place of the minimum value, here 0, which means no filling.
    fillBox->setSpecialValueText(QStringLiteral("なし"));
    fillBox->setValue(std::clamp<int>(fillZero, 0, digits));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("桁ずらし（右を空ける桁数）"), shiftBox);
    form->addRow(QStringLiteral("ゼロ埋め（最低の桁数）"), fillBox);

    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(modeBox);
    layout->addLayout(form);
    layout->addWidget(companion::okCancelButtons(dialog));

    if (runDialog(dialog) != QDialog::Accepted)
        return 0;
    // checkedId() is -1 when no button is checked; that becomes mode 0.
    zeroMode = static_cast<qint16>(std::max(modeGroup->checkedId(), 0));
    shift = static_cast<qint16>(shiftBox->value());
    fillZero = static_cast<qint16>(fillBox->value());
    return 1;
}

qint32 Call_dlg110(QWidget *owner, const QString &text)
{
    companion::ensureJapaneseQtTexts();
    QDialog dialog(owner);
    dialog.setWindowTitle(platform::applicationTitle());
    auto *label = new QLabel(text, &dialog);
    label->setObjectName(QStringLiteral("text"));
    // Markup characters in the text are shown as they are instead of being taken for rich text.
    label->setTextFormat(Qt::PlainText);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    buttons->setObjectName(QStringLiteral("buttons"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(buttons);
    // The result is ignored: closing the box with Escape also returns 1.
    runDialog(dialog);
    return 1;
}

qint32 Call_dlg111(QWidget *owner, SystemTime &time)
{
    companion::ensureJapaneseQtTexts();
    QDialog dialog(owner);
    dialog.setWindowTitle(QStringLiteral("日付の選択"));
    auto *calendar = new QCalendarWidget(&dialog);
    calendar->setObjectName(QStringLiteral("calendar"));
    calendar->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    // A record with zero in month or day makes an invalid QDate, and the calendar then starts on
    // the date of platform::clock().
    const QDate given(time.wYear, time.wMonth, time.wDay);
    calendar->setSelectedDate(given.isValid() ? given : platform::clock().now().date());
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(calendar);
    layout->addWidget(companion::okCancelButtons(dialog));
    // Double-clicking a day or pressing Enter on it accepts the dialog without the OK button.
    QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);

    if (runDialog(dialog) != QDialog::Accepted)
        return 0;
    const QDate date = calendar->selectedDate();
    if (!date.isValid())
        return 0;
    time.wYear = static_cast<quint16>(date.year());
    time.wMonth = static_cast<quint16>(date.month());
    time.wDay = static_cast<quint16>(date.day());
    // Qt counts Monday as 1 to Sunday as 7; the remainder turns Sunday into 0 and leaves Monday to
    // Saturday as 1 to 6.
    time.wDayOfWeek = static_cast<quint16>(date.dayOfWeek() % 7);
    return 1;
}

QString Kv3FolderDlg(QWidget *owner, const QString &title, const QString &startIn)
{
    companion::ensureJapaneseQtTexts();
    QFileDialog dialog(owner, title);
    dialog.setObjectName(QStringLiteral("folderDialog"));
    // Qt's own widget dialog is required for the labels set below and for a hook to reach its
    // child widgets.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("選択"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("キャンセル"));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("場所:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("フォルダー:"));
    if (!startIn.isEmpty())
        dialog.setDirectory(startIn);
    if (runDialog(dialog) != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

QString Kv3FileDlg(QWidget *owner, const QStringList &filters, const QString &title, const QString &startIn)
{
    companion::ensureJapaneseQtTexts();
    QFileDialog dialog(owner, title);
    dialog.setObjectName(QStringLiteral("fileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Letter case never matters in the patterns.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    // With no filters given, Qt's default of showing all files stays in place.
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("開く"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("キャンセル"));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("場所:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("ファイル名:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("ファイルの種類:"));
    if (!startIn.isEmpty())
        dialog.setDirectory(startIn);
    if (runDialog(dialog) != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

qint32 Kv3ChooseColor(QWidget *owner, qint32 &colour, std::array<qint32, 17> &custom)
{
    companion::ensureJapaneseQtTexts();
    // Capped at 16 so that the last of the table's 17 entries is never read or written.
    const int customCount = std::min(QColorDialog::customCount(), 16);
    QList<QColor> offered;
    // QColorDialog keeps custom colours per process, so they are loaded from the caller's table
    // before each dialog is built. This also overwrites anything left from an earlier, cancelled
    // call.
    for (int i = 0; i < customCount; ++i) {
        offered.append(platform::colorFromBgr(static_cast<quint32>(custom[static_cast<size_t>(i)])));
        QColorDialog::setCustomColor(i, offered.last());
    }
    QColorDialog dialog(platform::colorFromBgr(static_cast<quint32>(colour)), owner);
    dialog.setObjectName(QStringLiteral("colorDialog"));
    dialog.setWindowTitle(QStringLiteral("色の選択"));
    dialog.setOption(QColorDialog::DontUseNativeDialog, true);
    if (runDialog(dialog) != QDialog::Accepted)
        return 0;
    // selectedColor() is filled in when the dialog is accepted through accept(); currentColor()
    // covers a dialog whose result was set another way.
    const QColor chosen = dialog.selectedColor().isValid() ? dialog.selectedColor() : dialog.currentColor();
    colour = static_cast<qint32>(platform::bgrFromColor(chosen));
    for (int i = 0; i < customCount; ++i) {
        const QColor now = QColorDialog::customColor(i);
        // Only a changed colour is converted back, so an untouched entry keeps its exact integer.
        if (now.rgb() != offered.at(i).rgb())
            custom[static_cast<size_t>(i)] = static_cast<qint32>(platform::bgrFromColor(now));
    }
    return 1;
}

QString GetOsInfo()
{
    return platform::osName();
}

// In code page 932 "Aア" counts 3: one byte for the letter and two for the full-width kana.
qint32 LenB_ASCII(const QString &text)
{
    return platform::cp932Length(text);
}

// "Aアイ" is five bytes: start 2 with count 2 gives "ア", while start 3 with count 2 covers half of
// each kana and gives an empty string.
QString MidB_ASCII(const QString &text, qint32 start, qint32 count)
{
    return platform::cp932Mid(text, start, count);
}
