// Shows rows of segment-digit cells in every zero mode and the stop-name display with a short, an
// eight-character, a long (scrolling) and a prefixed name, plus a field to try names.
// widgets_demo --png DIR renders the same offscreen into DIR/digits.png and DIR/stopname.png, and
// the cells of the three styles into DIR/digits-cells.png.

#include "MiratosVersion.h"
#include "platform/Fonts.h"
#include "platform/ModalInput.h"
#include "platform/Time.h"
#include "widgets/ChimeiCtl_DX.h"
#include "widgets/M_Degit.h"
#include "FakeClock.h"

#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstdio>
#include <iterator>
#include <memory>
#include <vector>

namespace {

constexpr quint32 kBoard = 0x00101010;    // the board's dark face
constexpr quint32 kUnlit = 0x00383838;    // unlit segments
constexpr quint32 kAmber = 0x0072D2F8;    // lit segments
constexpr quint32 kNameDots = 0x0080C0FF; // the display panel's dot colour

// Thirteen characters against the eight of the row before it, meant to exceed what the display
// shows at once.
const QString kLongName = QStringLiteral("市民病院前・中央図書館入口");

// Returned without a parent; the layout it is added to hands it to that layout's widget. The light
// text is for the dark boxes made by darken.
QLabel *caption(const QString &text)
{
    auto *l = new QLabel(text);
    l->setStyleSheet(QStringLiteral("color: #ddd;"));
    return l;
}

// Rows of four-position cells: one row per zero mode, the same values in every row.
QGroupBox *digitRows()
{
    // The box has no parent yet, so the caller has to give it one or delete it; the cells and
    // captions belong to the box through its grid.
    auto *box = new QGroupBox(QStringLiteral("M_Degit"));
    auto *grid = new QGridLayout(box);
    const QVariant values[] = {0, -1, QString(), QStringLiteral(" "), 5, 230, 1234, 98765};
    // Runs parallel to values: entry n is the heading of value n, so both arrays and the 8 in the
    // loops change together.
    const char *heads[] = {"0", "-1", "\"\"", "\" \"", "5", "230", "1234", "98765"};
    for (int col = 0; col < 8; ++col)
        grid->addWidget(caption(QString::fromLatin1(heads[col])), 0, col + 1, Qt::AlignHCenter);
    // Grid row 0 holds the headings and column 0 the mode captions, hence the + 1 on both indexes.
    for (qint16 mode = 0; mode < 4; ++mode) {
        grid->addWidget(caption(QStringLiteral("ZeroMode %1").arg(mode)), mode + 1, 0);
        for (int col = 0; col < 8; ++col) {
            auto *cell = new M_Degit;
            cell->setBackColor(kBoard);
            cell->setBaseForeColor(kUnlit);
            cell->setDegitForeColor(kAmber);
            cell->setZeroMode(mode);
            cell->setValue(values[col]);
            grid->addWidget(cell, mode + 1, col + 1);
        }
    }
    // Filling, shifting and the three styles.
    struct Extra {
        const char *text;
        qint16 fill, shift, style;
        QVariant value;
    } extras[] = {{"FillZero 3", 3, 0, 0, 5},
                  {"Shift 1", 0, 1, 0, 12},
                  {"DegitStyle 1", 0, 0, 1, 230},
                  {"DegitStyle 2", 0, 0, 2, 230}};
    int col = 1;
    // Row 5 follows the heading row and the four zero modes in rows 1 to 4; another mode would
    // have to push this row and its captions in row 6 down.
    grid->addWidget(caption(QStringLiteral("その他")), 5, 0);
    for (const Extra &e : extras) {
        auto *cell = new M_Degit;
        cell->setBackColor(kBoard);
        cell->setBaseForeColor(kUnlit);
        cell->setDegitForeColor(kAmber);
        cell->setDegitStyle(e.style);
        cell->setFillZero(e.fill);
        cell->setShift(e.shift);
        cell->setValue(e.value);
        cell->setToolTip(QString::fromLatin1(e.text));
        grid->addWidget(cell, 5, col);
        // The column advances only here, after the cell was placed, so each caption lands right
        // under its own cell.
        grid->addWidget(caption(QString::fromLatin1(e.text)), 6, col++, Qt::AlignHCenter);
    }
    return box;
}

// Makes a display with the demo's common look and the given prefix mode. The caller must place it
// in a layout, as it has no parent.
ChimeiCtl_DX *nameDisplay(qint16 tsugiwaMode)
{
    auto *d = new ChimeiCtl_DX;
    d->readProperties({{QStringLiteral("ForeColor"), kNameDots}});
    d->setBackColor(kBoard);
    d->setTsugiwaMode(tsugiwaMode);
    d->setSpeed(200);
    // Fixed at its preferred size, so that the grid cannot stretch it when the window grows.
    d->setFixedSize(d->sizeHint());
    return d;
}

// The box owns both displays, so the two pointers are good only while it lives. scrolling stays
// null when none of the sample names scrolls.
struct NameRows {
    QGroupBox *box;
    ChimeiCtl_DX *scrolling;
    ChimeiCtl_DX *trial;
};

NameRows nameRows()
{
    auto *box = new QGroupBox(QStringLiteral("ChimeiCtl_DX"));
    auto *grid = new QGridLayout(box);
    struct Row {
        const char *caption;
        QString name;
        qint16 mode;
    } rows[] = {
        {"短い名前", QStringLiteral("駅前"), 0},
        {"8文字", QStringLiteral("中央市役所東口前"), 0},
        {"長い名前 (スクロール)", kLongName, 0},
        {"「次は」付き", QStringLiteral("中央図書館"), 1},
    };
    NameRows out{box, nullptr, nullptr};
    int r = 0;
    for (const Row &row : rows) {
        ChimeiCtl_DX *d = nameDisplay(row.mode);
        grid->addWidget(caption(QString::fromUtf8(row.caption)), r, 0);
        grid->addWidget(d, r++, 1);
        d->SetChimei(row.name);
        // Asked after the name is set, because the display itself decides whether it scrolls. If
        // several do, the last one is kept.
        if (d->isScrolling())
            out.scrolling = d;
    }
    // The loop leaves r at the row after the samples, where the display for free input goes; it
    // starts without a name.
    out.trial = nameDisplay(0);
    grid->addWidget(caption(QStringLiteral("試す")), r, 0);
    grid->addWidget(out.trial, r, 1);
    return out;
}

// Builds the input row for the trial display. Name, prefix and bold take effect together on the
// button or Enter, whereas the speed acts as soon as it changes.
QWidget *trialControls(ChimeiCtl_DX *trial)
{
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    auto *edit = new QLineEdit(QStringLiteral("ミラトス中央バスターミナル"));
    auto *prefix = new QCheckBox(QStringLiteral("次は"));
    auto *bold = new QCheckBox(QStringLiteral("太字"));
    auto *speed = new QSpinBox;
    // The upper limit keeps the value within the qint16 that setSpeed is given below. The start
    // value is set before the signal is connected, so it is not sent back to the display.
    speed->setRange(1, 2000);
    speed->setValue(trial->Speed());
    auto *show = new QPushButton(QStringLiteral("表示"));
    row->addWidget(edit, 1);
    row->addWidget(prefix);
    row->addWidget(bold);
    row->addWidget(caption(QStringLiteral("Speed")));
    row->addWidget(speed);
    row->addWidget(show);
    // Captures the widget pointers by value, since the lambda runs long after this function has
    // returned.
    const auto apply = [=] {
        trial->setTsugiwaMode(prefix->isChecked() ? 1 : 0);
        trial->setFontBold(bold->isChecked());
        trial->SetChimei(edit->text());
    };
    // Naming trial as the context object ends the connection when the display is destroyed, so
    // apply cannot run on a deleted display.
    QObject::connect(show, &QPushButton::clicked, trial, apply);
    QObject::connect(edit, &QLineEdit::returnPressed, trial, apply);
    QObject::connect(speed, &QSpinBox::valueChanged, trial,
                     [trial](int v) { trial->setSpeed(static_cast<qint16>(v)); });
    return w;
}

void darken(QWidget *w)
{
    w->setStyleSheet(QStringLiteral("QGroupBox { background: #2a2a2a; color: #ddd; font-weight: bold; }"));
}

// Size class 2 cells in styles A, B and C (one row each): 160; 0 in zero modes 0, 1; -1 in mode 2;
// 5 filled to 3 digits; 12 shifted by one; 1230. Drawn three times their size, dot for dot.
QImage cellSheet()
{
    struct Cell {
        QVariant value;
        qint16 zeroMode, fill, shift;
    } cells[] = {{160, 0, 0, 0}, {0, 0, 0, 0},  {0, 1, 0, 0},   {-1, 2, 0, 0},
                 {5, 0, 3, 0},   {12, 0, 0, 1}, {1230, 0, 0, 0}};
    // Indexed by style first, then by cell, which matches the rows and columns of the finished
    // sheet.
    std::vector<std::vector<QImage>> rows;
    for (qint16 style = 0; style < 3; ++style) {
        rows.emplace_back();
        for (const Cell &c : cells) {
            // The widget lives only for this round and is never shown; render hands back its
            // picture.
            M_Degit cell;
            cell.setKeta(4);
            cell.setDegitSize(2);
            cell.setDegitStyle(style);
            cell.setBackColor(kBoard);
            cell.setBaseForeColor(kUnlit);
            cell.setDegitForeColor(kAmber);
            cell.setZeroMode(c.zeroMode);
            cell.setFillZero(c.fill);
            cell.setShift(c.shift);
            cell.setValue(c.value);
            rows.back().push_back(cell.render());
        }
    }
    constexpr int gap = 6;
    // The first cell's size sets the spacing for the whole sheet, so all the cells are expected to
    // be equally large. For cells of 40 by 20 the seven columns and three rows give 6 + 7 × 46 =
    // 328 by 6 + 3 × 26 = 84 pixels, tripled to 984 by 252 at the end.
    const QSize one = rows[0][0].size();
    QImage sheet(gap + static_cast<int>(std::size(cells)) * (one.width() + gap),
                 gap + 3 * (one.height() + gap), QImage::Format_RGB32);
    sheet.fill(QColor(0x24, 0x24, 0x24));
    QPainter painter(&sheet);
    for (int r = 0; r < 3; ++r) {
        for (std::size_t c = 0; c < rows[static_cast<std::size_t>(r)].size(); ++c)
            painter.drawImage(gap + static_cast<int>(c) * (one.width() + gap), gap + r * (one.height() + gap),
                              rows[static_cast<std::size_t>(r)][c]);
    }
    // Painting has to be finished before the sheet is read for scaling.
    painter.end();
    // The fast mode repeats each pixel as a 3 by 3 block, where smoothing would blur the dots.
    return sheet.scaled(sheet.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

int writePictures(const QString &dir)
{
    // A clock of its own, so the long name is caught part-way through its first pass.
    platform::FakeClock clock;
    // The result is not checked here; a directory that cannot be made shows up when the pictures
    // fail to save.
    QDir().mkpath(dir);
    // The boxes get no parent, so unique_ptr frees them. The clock is declared before them and
    // therefore outlives them.
    std::unique_ptr<QGroupBox> digits(digitRows());
    darken(digits.get());
    NameRows names = nameRows();
    std::unique_ptr<QGroupBox> nameBox(names.box);
    darken(nameBox.get());
    names.trial->SetChimei(QStringLiteral("ミラトス"));
    digits->adjustSize();
    nameBox->adjustSize();
    digits->show();
    nameBox->show();
    // Lets the pending layout and paint events run before anything is grabbed.
    QApplication::processEvents();
    if (names.scrolling) {
        // Time and scrolling are moved on by hand, so the picture does not depend on how long the
        // program takes.
        clock.advance(250);
        names.scrolling->advanceScroll();
    }
    QApplication::processEvents();
    bool ok = digits->grab().save(dir + QStringLiteral("/digits.png"));
    // save stands to the left of && so that it runs even after an earlier failure; the other way
    // round, one failed picture would keep the rest from being written.
    ok = nameBox->grab().save(dir + QStringLiteral("/stopname.png")) && ok;
    ok = cellSheet().save(dir + QStringLiteral("/digits-cells.png")) && ok;
    std::printf("%s: digits.png, digits-cells.png, stopname.png in %s\n", ok ? "written" : "failed",
                qPrintable(dir));
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setApplicationVersion(QStringLiteral(MIRATOS_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("ミラトスの表示部品（数字セルと地名表示）を見せます"));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption png(QStringLiteral("png"),
                                 QStringLiteral("画面を出さずに DIR に digits.png, digits-cells.png, "
                                                "stopname.png を書いて終わる"),
                                 QStringLiteral("DIR"));
    parser.addOption(png);
    // The options are read before the window system starts: --help, --version and --png need no
    // display. Qt's own options are left to QApplication.
    QStringList args;
    // Gathered by hand because QCoreApplication::arguments needs an application object, and none
    // exists yet.
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // Unlike process, parse neither prints nor exits on an unknown option, so options meant for Qt
    // itself get through at this point.
    parser.parse(args);
    if (parser.isSet(help) || parser.isSet(version)) {
        // Without an application object Qt puts the placeholder <executable_name> into the help
        // text, so the real name is filled in here.
        const QString text = parser.isSet(help)
                                 ? parser.helpText().replace(QStringLiteral("<executable_name>"),
                                                             QStringLiteral("widgets_demo"))
                                 : QStringLiteral("widgets_demo %1\n").arg(QStringLiteral(MIRATOS_VERSION));
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return 0;
    }
    const QString pngDir = parser.value(png);
    // Must come before QApplication is constructed, which is when the platform is chosen. The last
    // argument replaces a value already set in the environment.
    if (!pngDir.isEmpty())
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // QApplication has taken out its own options by now, so whatever is still unknown is a real
    // mistake, and process ends the program with a message.
    parser.process(app);
    platform::installFontSubstitutions();
    platform::installModalInput();
    // The pictures are made without entering the event loop; writePictures runs the events it
    // needs itself.
    if (!pngDir.isEmpty())
        return writePictures(pngDir);

    QWidget window;
    window.setWindowTitle(QStringLiteral("ミラトス 表示部品"));
    auto *layout = new QVBoxLayout(&window);
    QGroupBox *digits = digitRows();
    darken(digits);
    // Adding a box to the layout makes it a child of the window, which deletes it on leaving main.
    layout->addWidget(digits);
    NameRows names = nameRows();
    darken(names.box);
    layout->addWidget(names.box);
    layout->addWidget(trialControls(names.trial));
    window.show();
    return app.exec();
}
