/*
 * Builds the options dialog in code and carries option values between an Options object and its
 * controls. The constructor creates the pages, connects their reactions, fills the lists and binds
 * the controls, and only then loads the value; each step relies on the ones before it. Pickers and
 * buttons change controls alone, and okClicked copies the controls into the value, tells the owner
 * through onSetProp and closes the dialog. Showing the dialog again reloads the controls from the
 * value, so edits that were not confirmed are dropped. What happens outside the dialog goes
 * through the optional callbacks.
 */
#include "optionsdialog/frmOption.h"

#include "companion/Companion.h"
#include "platform/Cp932.h"
#include "platform/Failure.h"
#include "platform/MessageBox.h"
#include "platform/Time.h"
#include "platform/Colors.h"
#include "settingsfile/Fields.h"
#include "optionsdialog/OptionIndex.h"
#include "settingsfile/Records.h"
#include "settingsfile/mdlIniIoEx.h"
#include "widgets/M_Degit.h"
#include "platform/Fonts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QUrl>

#include <algorithm>
#include <initializer_list>
#include <vector>

using optionsdialog::ColorButton;
using optionsdialog::OptionPushButton;

using namespace optionindex;

namespace {

// Client area of the dialog (its outer size is 9570 x 5610 twips with the frame).
constexpr int kClientWidth = 632;
// At 15 twips to the pixel the outer size is 638 x 374; the frame takes 6 of the width and 28 of
// the height, which leaves 632 x 346.
constexpr int kClientHeight = 346;
// Where the six pages lie, over each other.
constexpr QRect kPageRect(112, 4, 514, 302);

const QString kFolderTitle = QStringLiteral("フォルダーを選択してください");

// The folder a picker opens in for a field's current text: the folder the text names (for a
// folder field) or holds the file (for a file field), or the nearest of its parents that exists;
// for an empty field the same from the first non-empty text of its kind (the other sound slots,
// say), and the home folder when there is none.
QString startFolder(const QString &value, bool isFolder,
                    std::initializer_list<const QLineEdit *> related = {})
{
    // The text is trimmed, so a field of blanks counts as empty and the related fields are tried
    // in the order given.
    QString text = value.trimmed();
    for (auto it = related.begin(); text.isEmpty() && it != related.end(); ++it)
        if (*it)
            text = (*it)->text().trimmed();
    if (text.isEmpty())
        return QDir::homePath();
    const QFileInfo info(text);
    // A file field always begins at the parent: /data/snd/a.wav gives /data/snd. A folder field
    // begins at the folder itself when it exists, otherwise at its parent.
    QString folder = isFolder && info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    // Climbs one level at a time, from /data/snd to /data if snd is gone. The root is its own
    // parent, so the test inside ends the loop on a drive that does not exist.
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            return QDir::homePath();
        folder = parent;
    }
    return folder;
}

// Like the other make functions, leaves the widget to its parent, which deletes it. Wrapped text
// starts at the top of its rectangle, a single line is centred in the height.
QLabel *makeLabel(QWidget *parent, const QString &text, const QRect &r, bool wrap = false)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(r);
    l->setWordWrap(wrap);
    l->setAlignment(Qt::AlignLeft | (wrap ? Qt::AlignTop : Qt::AlignVCenter));
    l->setAccessibleName(text);
    return l;
}

QCheckBox *makeCheck(QWidget *parent, const QString &text, const QRect &r)
{
    auto *c = new QCheckBox(text, parent);
    c->setGeometry(r);
    c->setAccessibleName(text);
    return c;
}

// Radio can be any button class built from a caption and a parent; the sounds page passes
// WrapRadioButton for captions of two lines.
template <typename Radio = QRadioButton>
Radio *makeRadio(QWidget *parent, const QString &text, const QRect &r)
{
    auto *o = new Radio(text, parent);
    o->setGeometry(r);
    o->setAccessibleName(text);
    return o;
}

// Several buttons are captioned only "...", so the description tells a screen reader which field
// such a button belongs to.
QPushButton *makeButton(QWidget *parent, const QString &text, const QRect &r, const QString &description = {})
{
    auto *b = new QPushButton(text, parent);
    b->setGeometry(r);
    b->setAccessibleName(text);
    if (!description.isEmpty())
        b->setAccessibleDescription(description);
    return b;
}

// A line edit has no caption of its own, so the caller passes the text of the label or option
// beside it as the accessible name.
QLineEdit *makeEdit(QWidget *parent, const QString &name, const QRect &r)
{
    auto *e = new QLineEdit(parent);
    e->setGeometry(r);
    e->setAccessibleName(name);
    return e;
}

QComboBox *makeCombo(QWidget *parent, const QString &name, const QRect &r)
{
    auto *c = new QComboBox(parent);
    c->setGeometry(r);
    c->setEditable(false);
    c->setAccessibleName(name);
    return c;
}

ColorButton *makeColor(QWidget *parent, const QString &name, const QRect &r)
{
    auto *b = new ColorButton(parent);
    b->setGeometry(r);
    b->setAccessibleName(name);
    return b;
}

// An untitled group gets no accessible name here; the caller has to give one, as buildPage1 does
// for Frame3.
QGroupBox *makeGroup(QWidget *parent, const QString &title, const QRect &r)
{
    auto *g = new QGroupBox(title, parent);
    g->setGeometry(r);
    if (!title.isEmpty())
        g->setAccessibleName(title);
    return g;
}

// An exclusive group for the given option buttons; the buttons keep their own parents.
void groupOptions(QObject *owner, std::initializer_list<QAbstractButton *> buttons)
{
    // The owner deletes the group, not the buttons. Explicit groups keep sets apart that share a
    // parent, and setOptionValue finds the group through the button when it has to unselect it.
    auto *group = new QButtonGroup(owner);
    group->setExclusive(true);
    for (QAbstractButton *b : buttons)
        group->addButton(b);
}

// The x range of the n-th run of blanks (spaces and ideographic spaces) in a text drawn with fm.
std::pair<int, int> gapRange(const QString &text, const QFontMetrics &fm, int n)
{
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QChar(0x3000); };
    // Runs count from 0, so the counter starts one below. In "ab  cd  ef" run 0 covers characters
    // 2 and 3, and run 1 covers 6 and 7, giving the widths of the first 6 and the first 8
    // characters.
    int run = -1;
    for (int i = 0; i < text.size();) {
        if (!blank(text[i])) {
            ++i;
            continue;
        }
        // Ordinary and ideographic spaces that touch form one run, so a caption may mix them to
        // tune the width of its gap.
        int j = i;
        while (j < text.size() && blank(text[j]))
            ++j;
        if (++run == n)
            return {fm.horizontalAdvance(text.left(i)), fm.horizontalAdvance(text.left(j))};
        i = j;
    }
    // A caption without an n-th run gives an empty range, and a list placed over it would have no
    // width.
    return {0, 0};
}

// Places a list over the n-th blank run of a caption whose text starts at textLeft inside owner.
void placeOverGap(QComboBox *list, const QWidget *owner, int textLeft, const QString &caption, int n,
                  int maxWidth = 80)
{
    // Measured with the owner's font, so the dialog's font must be set before the pages are built.
    const auto [from, to] = gapRange(caption, QFontMetrics(owner->font()), n);
    const int gap = to - from;
    // A list narrower than its gap is centred in it: for a gap of 100 and a maximum of 80 it
    // starts 10 pixels in.
    const int w = std::min(gap, maxWidth);
    // mapTo needs the owner to lie inside the list's parent. The line after it uses owner->y()
    // unmapped, so the owner must be a direct child of that parent, as it is in each call here.
    const QPoint origin = owner->mapTo(list->parentWidget(), QPoint(textLeft, 0));
    list->setGeometry(origin.x() + from + (gap - w) / 2, owner->y() + (owner->height() - 20) / 2, w, 20);
    // The list overlaps its caption's widget, so it has to be the upper one to be seen and
    // clicked.
    list->raise();
}

// Where a check box's caption starts inside the box.
int checkTextLeft(const QCheckBox *box)
{
    QStyleOptionButton opt;
    opt.initFrom(box);
    // Both widths come from the style, so the lists stay over their gaps when the desktop's style
    // draws larger indicators.
    const QStyle *s = box->style();
    return s->pixelMetric(QStyle::PM_IndicatorWidth, &opt, box) +
           s->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &opt, box);
}

// A small cross, drawn for the "forget" button (its caption is a symbol-font glyph elsewhere).
QIcon crossIcon()
{
    QPixmap pm(10, 10);
    // A new pixmap has undefined contents, so it is cleared before the strokes are drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 1.6));
    p.drawLine(QPointF(1.5, 1.5), QPointF(8.5, 8.5));
    p.drawLine(QPointF(8.5, 1.5), QPointF(1.5, 8.5));
    return QIcon(pm);
}

} // namespace

// Makes a dialog with options of its own. The other constructor does all the building and only
// borrows the object passed to it, so ownership is taken in the body.
frmOption::frmOption(QWidget *parent)
    : frmOption(*new Options, parent)
{
    m_ownValue.reset(m_value);
    // The fixed ticket date of a dialog standing alone starts as the day it was made.
    m_value->seirikenInfo.FixedDate = platform::clock().now().toString(QStringLiteral("yyyy/MM/dd"));
    // The other constructor already loaded the controls, but before the date was set, so they are
    // loaded once more.
    loadValue();
}

// Keeps a pointer to value, which must outlive the dialog: each showing reads it and OK writes it.
// The window flags ask for a title bar without a close button, in keeping with reject() doing
// nothing.
frmOption::frmOption(Options &value, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_value(&value)
{
    setWindowTitle(QStringLiteral("オプション"));
    setAccessibleName(QStringLiteral("オプション"));
    setFixedSize(kClientWidth, kClientHeight);
    setSizeGripEnabled(false);
    QFont f = platform::faceFont(QStringLiteral("ＭＳ Ｐゴシック"));
    // A size in pixels keeps the text in step with the fixed pixel rectangles of the pages,
    // whatever the screen's resolution in dots per inch.
    f.setPixelSize(12);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, platform::colorFromBgr(0x00C0C0C0));
    pal.setColor(QPalette::Button, platform::colorFromBgr(0x00C0C0C0));
    // Disabled captions stay readable on the grey face.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        pal.setColor(QPalette::Disabled, role, platform::colorFromBgr(0x00808080));
    setPalette(pal);
    setAutoFillBackground(true);

    m_pages = new QStackedWidget(this);
    m_pages->setGeometry(kPageRect);
    static const char16_t *const buttonCaptions[6] = {u"運賃データと　放送用データ",
                                                      u"パネルと整理券番号表示",
                                                      u"デジタル部品と情報用数字",
                                                      u"停名の設定",
                                                      u"サウンド",
                                                      u"　　整理券　　　プレビュー"};
    static const char16_t *const pageCaptions[6] = {
        u"運賃データと放送用データ",
        u"パネルと整理券番号表示",
        u"デジタル部品と情報用数字",
        u"停名の設定",
        u"サウンド（鳴らさなくてもいい項目にはファイル名を入れないで下さい）",
        u"整理券プレビュー"};
    auto *pageGroup = new QButtonGroup(this);
    // The pages are made without a parent, and addWidget takes them over. They are added in the
    // order of k, so a button's index is also its page's index in the stack, which
    // connectReactions relies on.
    for (int k = 0; k < 6; ++k) {
        const QString caption = QString::fromUtf16(buttonCaptions[k]);
        Option1[k] = new OptionPushButton(caption, this);
        Option1[k]->setGeometry(6, 8 + 50 * k, 100, 46);
        Option1[k]->setAccessibleName(caption);
        pageGroup->addButton(Option1[k], k);
        Frame1[k] = new QGroupBox(QString::fromUtf16(pageCaptions[k]));
        Frame1[k]->setAccessibleName(Frame1[k]->title());
        m_pages->addWidget(Frame1[k]);
    }
    // The toggled signal is not connected yet; the stack already shows the first page added to it,
    // so button and page agree.
    Option1[0]->setChecked(true);
    Command4 = makeButton(this, QStringLiteral("OK"), QRect(530, 312, 94, 28));
    Command4->setDefault(true);

    // The pages come before everything below, because the later steps use the controls through
    // their member pointers.
    buildPage0();
    buildPage1();
    buildPage2();
    buildPage3();
    buildPage4();
    buildPage5();
    linkLabels();
    connectReactions();
    // Must come before loadValue: an empty list refuses every position but -1, and that failure is
    // swallowed, so the stored choices would be lost without a word.
    load();
    // loadValue finds the controls through these pairs, so they are made first.
    bindControls();
    // Every option starts as the value holds it.
    loadValue();
}

frmOption::~frmOption() = default;

void frmOption::buildPage0()
{
    QGroupBox *page = Frame1[0];
    const QString fareLabel = QStringLiteral("運賃データ(*.hy3)のあるフォルダー：");
    const QString tapeLabel = QStringLiteral("放送用データ(*****Tp.csv)のあるフォルダー：");
    const QString openCaptions[2] = {QStringLiteral("上記運賃データの場所をエクスプローラで開く"),
                                     QStringLiteral("上記放送用データの場所をエクスプローラで開く")};
    // k follows the Folder indices, fares first. The second block lies 96 pixels below the first,
    // at 124 instead of 28.
    for (int k = 0; k < 2; ++k) {
        const int y = 28 + 96 * k;
        Label3[k] = makeLabel(page, k == 0 ? fareLabel : tapeLabel, QRect(12, y, 490, 16));
        Text2[k] = makeEdit(page, Label3[k]->text(), QRect(12, y + 18, 450, 22));
        Command3[k] = makeButton(page, QStringLiteral("..."), QRect(466, y + 18, 36, 22), Label3[k]->text());
        Command10[k] = makeButton(page, openCaptions[k], QRect(12, y + 46, 300, 24));
    }
}

void frmOption::buildPage1()
{
    QGroupBox *page = Frame1[1];
    Check1 = makeCheck(page, QStringLiteral("整理券番号自動表示機能を使用"), QRect(10, 18, 300, 18));

    // Holds what connectReactions enables and disables with Check1. It has no title, so it takes
    // the check box's text as its accessible name.
    Frame3 = makeGroup(page, QString(), QRect(10, 38, 494, 110));
    Frame3->setAccessibleName(Check1->text());
    Label15 = makeLabel(Frame3,
                        QStringLiteral("※ユーザーパネルに直接番号をデザインしている場合"
                                       "には上記チェックをOFFにしてください。"),
                        QRect(8, 6, 478, 30), true);
    Label4[1] =
        makeLabel(Frame3, QStringLiteral("整理券番号のバックライトカラー(文字色)"), QRect(8, 40, 230, 18));
    const QString colourLabels[3] = {QStringLiteral("OFF："), QStringLiteral("ON1："),
                                     QStringLiteral("ON2：")};
    // Label4[k + 2] names Command5[k], and k is the backlight mode. The columns start at 240, 322
    // and 404, with the colour button 34 pixels after its label.
    for (int k = 0; k < 3; ++k) {
        const int x = 240 + 82 * k;
        Label4[k + 2] = makeLabel(Frame3, colourLabels[k], QRect(x, 40, 34, 18));
        Command5[k] = makeColor(Frame3, colourLabels[k], QRect(x + 34, 39, 40, 20));
    }
    Label4[5] = makeLabel(Frame3, QStringLiteral("整理券番号表示設定"), QRect(8, 64, 110, 18));
    Combo2 = makeCombo(Frame3, Label4[5]->text(), QRect(118, 62, 190, 22));
    Check2 = makeCheck(Frame3, QStringLiteral("数字が1桁の番号は頭に0を付け足す"), QRect(8, 88, 300, 18));

    Frame4 = makeGroup(page, QStringLiteral("本体パネル"), QRect(10, 150, 494, 106));
    Option3[0] =
        makeRadio(Frame4, QStringLiteral("内蔵しているパネルを自動で割り当てる"), QRect(8, 18, 260, 18));
    Option3[1] = makeRadio(Frame4, QStringLiteral("個別に設定する"), QRect(280, 18, 200, 18));
    // Option3 holds four independent groups: this pair, and below it one built-in or user pair for
    // each backlight mode.
    groupOptions(this, {Option3[0], Option3[1]});
    const QString groupTitles[3] = {QStringLiteral("バックライトOFF時の画像："),
                                    QStringLiteral("ON1の画像："), QStringLiteral("ON2の画像：")};
    // Built-in and user option of each group: OFF (7, 6), ON1 (3, 2), ON2 (4, 5).
    const int builtin[3] = {7, 3, 4};
    // The indices do not run in the same order from mode to mode, so these two tables are what
    // ties k to the right buttons; bindControls uses the same numbers by name.
    const int user[3] = {6, 2, 5};
    for (int k = 0; k < 3; ++k) {
        Frame6[k] = makeGroup(Frame4, groupTitles[k], QRect(8 + 160 * k, 38, 158, 64));
        Option3[builtin[k]] = makeRadio(Frame6[k], QStringLiteral("内蔵"), QRect(6, 18, 46, 18));
        Option3[user[k]] = makeRadio(Frame6[k], QStringLiteral("ユーザーパネル"), QRect(52, 18, 104, 18));
        groupOptions(this, {Option3[builtin[k]], Option3[user[k]]});
        txtSelectPanel[k] = makeEdit(Frame6[k], groupTitles[k], QRect(6, 38, 118, 20));
        Command6[k] = makeButton(Frame6[k], QStringLiteral("..."), QRect(126, 38, 26, 20), groupTitles[k]);
    }

    // An empty label serves as the yellow strip behind the note. It needs autoFillBackground to
    // paint its palette colour, and 0x0000FFFF is yellow because red is the lowest byte.
    Label12 = new QLabel(page);
    Label12->setGeometry(10, 258, 494, 42);
    Label12->setAutoFillBackground(true);
    QPalette yellow = Label12->palette();
    yellow.setColor(QPalette::Window, platform::colorFromBgr(0x0000FFFF));
    Label12->setPalette(yellow);
    // Made after Label12, so it lies above the strip, 4 pixels further in.
    Label5[1] =
        makeLabel(page,
                  QStringLiteral("※ユーザーパネルには、現在の機種に対応の画像をご使用ください。"
                                 "大きいパネルの場合、はみ出た部分（右・下）が切り取られます。"
                                 "逆に小さいパネルの場合は左上から表示され、余白部分はグレーになります"
                                 "ので"
                                 "ご注意ください。"),
                  QRect(14, 258, 488, 42), true);
}

void frmOption::buildPage2()
{
    QGroupBox *page = Frame1[2];
    Frame5[0] = makeGroup(page,
                          QStringLiteral("デジタル部品の背景色と文字色（時計つき"
                                         "の場合はこの部分も同色となります）"),
                          QRect(10, 18, 494, 78));
    const QString colourLabels[3] = {QStringLiteral("背景色："), QStringLiteral("未発光時の文字色："),
                                     QStringLiteral("発光時の文字色：")};
    const QRect labelRects[3] = {QRect(8, 22, 52, 18), QRect(120, 22, 108, 18), QRect(286, 22, 96, 18)};
    for (int k = 0; k < 3; ++k) {
        Label6[k] = makeLabel(Frame5[0], colourLabels[k], labelRects[k]);
        // The colour button starts right after its label: the first label covers 8 to 59, so the
        // button is at 60.
        Command8[k] = makeColor(Frame5[0], colourLabels[k], QRect(labelRects[k].right() + 1, 21, 40, 20));
    }
    Label6[3] = makeLabel(Frame5[0], QStringLiteral("プレビュー"), QRect(8, 50, 60, 18));
    M_Degit1 = new M_Degit(Frame5[0]);
    M_Degit1->move(68, 49);
    M_Degit1->setAccessibleDescription(Label6[3]->text());
    // A fixed sample number; load() sets its size, and updateSampleCell gives it the three colours
    // chosen above.
    M_Degit1->setValue(123);

    Frame5[1] = makeGroup(page, QStringLiteral("情報用数字の設定"), QRect(10, 100, 494, 200));
    // The blank runs are the places of the lists, so a changed caption must keep them wide enough.
    // The last caption has two: run 0 takes the data column, run 1 the cell.
    const QString captions[4] = {
        QStringLiteral("停留所の順番（区間・個数）を、　　　　　　  コマ目に表示する。"),
        QStringLiteral("整理券番号を、  　　　　　　コマ目に表示する。"),
        QStringLiteral("系統番号を、  　　　　　　コマ目に表示する。"),
        QStringLiteral("データの　　　  　　　　　列目の値を、  "
                       "　　　　　　コマ目に表示する。"),
    };
    for (int k = 0; k < 4; ++k) {
        const QRect r(8, 20 + 28 * k, 478, 22);
        Check3[k] = makeCheck(Frame5[1], captions[k], r);
        // Shrinks the box to its caption, at most 478 wide, so that the spare width beside it does
        // not react to clicks and Check3[4] can stand right after Check3[0].
        Check3[k]->setGeometry(r.x(), r.y(), std::min(Check3[k]->sizeHint().width(), r.width()), r.height());
        Combo4[k] = makeCombo(Frame5[1], captions[k], QRect());
    }
    // Both lists of the fourth line are made without a size; placeOverGap gives them one below.
    Combo4[4] = makeCombo(Frame5[1], captions[3], QRect());
    Check3[4] = makeCheck(Frame5[1], QStringLiteral("0から数える"), QRect(0, 20, 100, 22));
    Check3[4]->setGeometry(Check3[0]->geometry().right() + 12, 20, Check3[4]->sizeHint().width(), 22);
    for (int k = 0; k < 3; ++k)
        placeOverGap(Combo4[k], Check3[k], checkTextLeft(Check3[k]), captions[k], 0);
    // Index and run cross over here: Combo4[4], the data column, comes first in the sentence, and
    // Combo4[3], the cell, second.
    placeOverGap(Combo4[4], Check3[3], checkTextLeft(Check3[3]), captions[3], 0);
    placeOverGap(Combo4[3], Check3[3], checkTextLeft(Check3[3]), captions[3], 1);
    Label7 = makeLabel(Frame5[1],
                       QStringLiteral("デジタル数字の桁ずらし、ゼロ埋めの設定は各"
                                      "部品をダブルクリックして設定"
                                      "してください。また、これら情報用数字は運賃"
                                      "の表示よりも優先されます。"),
                       QRect(8, 136, 478, 44), true);
}

// The three lists stay empty here; load() fills them with as many items as the settings constants
// say. Command9[2], the colour of the prefix, sits in the second group, apart from the other two
// colours.
void frmOption::buildPage3()
{
    QGroupBox *page = Frame1[3];
    Frame11 = makeGroup(page, QStringLiteral("停名部分の設定"), QRect(10, 18, 494, 104));
    Label8[0] = makeLabel(Frame11, QStringLiteral("背景色："), QRect(8, 22, 52, 18));
    Command9[0] = makeColor(Frame11, Label8[0]->text(), QRect(60, 21, 40, 20));
    Label8[1] = makeLabel(Frame11, QStringLiteral("文字色："), QRect(120, 22, 52, 18));
    Command9[1] = makeColor(Frame11, Label8[1]->text(), QRect(172, 21, 40, 20));
    Label9 = makeLabel(Frame11, QStringLiteral("フォントオプション："), QRect(8, 50, 140, 18));
    Combo3 = makeCombo(Frame11, Label9->text(), QRect(150, 48, 260, 22));
    Check4 =
        makeCheck(Frame11, QStringLiteral("太字（表示の不具合はサポート対象外）"), QRect(8, 76, 300, 18));

    Frame12 = makeGroup(page, QStringLiteral("「次は」の表示設定(データの最初は「次は」は表示されません)"),
                        QRect(10, 128, 494, 130));
    Label17 = makeLabel(Frame12, QStringLiteral("「次は」表示オプション："), QRect(8, 24, 140, 18));
    Combo6 = makeCombo(Frame12, Label17->text(), QRect(150, 22, 260, 22));
    Label8[2] = makeLabel(Frame12, QStringLiteral("「次は」の文字色："), QRect(8, 52, 140, 18));
    Command9[2] = makeColor(Frame12, Label8[2]->text(), QRect(150, 51, 40, 20));
    Label16 = makeLabel(Frame12, QStringLiteral("フォントオプション："), QRect(8, 80, 140, 18));
    Combo5 = makeCombo(Frame12, Label16->text(), QRect(150, 78, 260, 22));
    Check5 =
        makeCheck(Frame12, QStringLiteral("太字（表示の不具合はサポート対象外）"), QRect(8, 104, 300, 18));
}

void frmOption::buildPage4()
{
    QGroupBox *page = Frame1[4];
    // Makes one sound slot from a rectangle: an edit 30 narrower than it and a 26 wide button at
    // its right end, with 4 pixels between. For x 140 and width 364 the edit covers 140 to 473 and
    // the button 478 to 503.
    auto slot = [this](QWidget *parent, int k, const QString &name, const QRect &r) {
        txtSelectSound[k] = makeEdit(parent, name, QRect(r.x(), r.y(), r.width() - 30, r.height()));
        cmdSelectSound[k] =
            makeButton(parent, QStringLiteral("..."), QRect(r.right() - 25, r.y(), 26, r.height()), name);
    };
    Label1[0] = makeLabel(page, QStringLiteral("系統設定時のサウンド："), QRect(10, 20, 130, 20));
    slot(page, SoundKeitou, Label1[0]->text(), QRect(140, 20, 364, 20));
    Label1[1] = makeLabel(page, QStringLiteral("リセット時のサウンド："), QRect(10, 42, 130, 20));
    slot(page, SoundReset, Label1[1]->text(), QRect(140, 42, 364, 20));
    Option5[1] = new OptionPushButton(QStringLiteral("送り・戻し時のサウンド..."), page);
    Option5[1]->setGeometry(10, 64, 170, 22);
    Option5[0] = new OptionPushButton(QStringLiteral("放送前のサウンド..."), page);
    Option5[0]->setGeometry(184, 64, 150, 22);
    auto *subGroup = new QButtonGroup(this);
    // The loop gives each button its index as its id, and the same index picks its page in Frame2.
    for (int k = 0; k < 2; ++k) {
        Option5[k]->setAccessibleName(Option5[k]->text());
        subGroup->addButton(Option5[k], k);
    }

    m_soundPages = new QStackedWidget(page);
    m_soundPages->setGeometry(10, 88, 494, 212);
    Frame2[0] = new QGroupBox(QStringLiteral("放送前のサウンド：※音声合成放送機能が有効で"
                                             "ない場合は以下の設定は意味を持ちません。"));
    Frame2[1] = new QGroupBox(QStringLiteral("送り・戻し時のサウンド"));
    for (QGroupBox *g : Frame2)
        g->setAccessibleName(g->title());
    // The step page is added first, so positions in this stack are the reverse of the Frame2
    // indices. Pages must be chosen with setCurrentWidget, not by index.
    m_soundPages->addWidget(Frame2[1]);
    m_soundPages->addWidget(Frame2[0]);

    // Step sounds.
    QGroupBox *step = Frame2[1];
    Frame8 = makeGroup(step, QStringLiteral("再生方法"), QRect(6, 16, 482, 52));
    Option6[0] = makeRadio(Frame8, QStringLiteral("同期再生(サウンドが完全に再生された後で運賃切り替え)"),
                           QRect(8, 16, 466, 16));
    Option6[1] = makeRadio(Frame8, QStringLiteral("非同期再生(サウンドを再生しながら運賃切り替え)"),
                           QRect(8, 32, 466, 16));
    groupOptions(this, {Option6[0], Option6[1]});
    // Option2 holds two groups: 0 and 1 on this page, 2 and 3 on the announcement page.
    Option2[0] = makeRadio(step, QStringLiteral("常に右記のサウンドを鳴らす"), QRect(6, 70, 184, 20));
    slot(step, StepSndAlways, Option2[0]->text(), QRect(190, 70, 298, 20));
    // The caption is too long for one line, so this class wraps it within the 30 pixels of height
    // and takes clicks on both lines.
    Option2[1] = makeRadio<optionsdialog::WrapRadioButton>(
        step,
        QStringLiteral("運賃データ(*.hy3)"
                       "の特定の列のデータから判断して、以下の指定したサウンドを鳴らす"
                       "（指定した列のデータの内容が1～3以外の場合はサウンドは鳴りません）"),
        QRect(6, 92, 482, 30));
    groupOptions(this, {Option2[0], Option2[1]});
    const QString columnCaption = QStringLiteral("運賃データの                        "
                                                 "　　　　　　　　　列目                     のデータが、");
    Label1[2] = makeLabel(step, columnCaption, QRect(26, 122, 462, 22));
    Combo1 = makeCombo(step, columnCaption, QRect());
    // A label's text starts at its left edge, hence 0. Only the first blank run of the caption
    // gets a list; the later one stays blank.
    placeOverGap(Combo1, Label1[2], 0, columnCaption, 0);
    // The slots StepSndColumn1 to StepSndColumn3: row v is played for the data value v + 1, as its
    // label says.
    const int stepSlots[3] = {8, 9, 10};
    for (int v = 0; v < 3; ++v) {
        const int y = 144 + 22 * v;
        Label1[3 + v] = makeLabel(step, QStringLiteral("「%1」の場合").arg(v + 1), QRect(26, y, 70, 20));
        slot(step, stepSlots[v], Label1[3 + v]->text(), QRect(96, y, 392, 20));
    }

    // Pre-announcement sounds.
    QGroupBox *tape = Frame2[0];
    Frame9 = makeGroup(tape, QStringLiteral("再生方法"), QRect(6, 16, 482, 52));
    Option7[0] = makeRadio(Frame9, QStringLiteral("同期再生(サウンドが完全に再生された後で放送開始)"),
                           QRect(8, 16, 466, 16));
    Option7[1] = makeRadio(Frame9, QStringLiteral("非同期再生(サウンドを再生しながら放送開始)"),
                           QRect(8, 32, 466, 16));
    groupOptions(this, {Option7[0], Option7[1]});
    Option2[2] = makeRadio(tape, QStringLiteral("常に右記のサウンドを鳴らす"), QRect(6, 70, 184, 20));
    slot(tape, TapeSndAlways, Option2[2]->text(), QRect(190, 70, 298, 20));
    Option2[3] = makeRadio<optionsdialog::WrapRadioButton>(
        tape,
        QStringLiteral("放送データ(*.Tp.csv)"
                       "内のフラグから判断して、以下の指定したサウンドを鳴らす"
                       "（フラグの内容が1～3以外の場合はサウンドは鳴りません）"),
        QRect(6, 92, 482, 30));
    groupOptions(this, {Option2[2], Option2[3]});
    // The slots TapeSndFlag1 to TapeSndFlag3, again one row for each of the values 1 to 3. Their
    // labels begin at Label1[9], after the note in Label1[7].
    const int tapeSlots[3] = {4, 5, 6};
    for (int v = 0; v < 3; ++v) {
        const int y = 124 + 21 * v;
        Label1[9 + v] = makeLabel(tape, QStringLiteral("「%1」の場合").arg(v + 1), QRect(26, y, 70, 20));
        slot(tape, tapeSlots[v], Label1[9 + v]->text(), QRect(96, y, 392, 20));
    }
    Label1[7] = makeLabel(tape,
                          QStringLiteral("「放送前のサウンド」再生時は、停名のス"
                                         "クロールが停止することがあります"
                                         "ので、あらかじめご了承ください。"),
                          QRect(8, 186, 478, 26), true);

    // The button's signal is connected only later, so the matching page has to be set by hand as
    // well.
    Option5[SoundPageStep]->setChecked(true);
    m_soundPages->setCurrentWidget(Frame2[SoundPageStep]);
}

void frmOption::buildPage5()
{
    QGroupBox *page = Frame1[5];
    chkUseSeiriPrev =
        makeCheck(page, QStringLiteral("整理券プレビュー機能を使用する"), QRect(10, 18, 300, 18));

    Frame10 = makeGroup(page, QStringLiteral("整理券プラグイン設定"), QRect(10, 38, 494, 152));
    Label2 = makeLabel(Frame10,
                       QStringLiteral("整理券プラグイン（整理券プレビューを使用し"
                                      "ない場合は、何も入れないでください）："),
                       QRect(8, 16, 478, 18));
    txtSeiriPlgDir = makeEdit(Frame10, Label2->text(), QRect(8, 36, 420, 20));
    Command1 = makeButton(Frame10, QStringLiteral("..."), QRect(432, 36, 26, 20), Label2->text());
    // The button shows only an icon, so its name, description and tooltip are given separately
    // below.
    Command11 = makeButton(Frame10, QString(), QRect(462, 36, 24, 20));
    Command11->setIcon(crossIcon());
    Command11->setAccessibleName(QStringLiteral("プラグインの指定を解除"));
    Command11->setAccessibleDescription(QStringLiteral("プラグインの指定を解除"));
    Command11->setToolTip(Command11->accessibleDescription());
    Label11 = makeLabel(Frame10, QStringLiteral("上記プラグインのプロパティ："), QRect(8, 60, 234, 16));
    // Both this list and the text box beside it are handed to the onSetPlgin callback, which
    // receives them together with the plugin's path.
    List1 = new QListWidget(Frame10);
    List1->setGeometry(8, 78, 234, 68);
    List1->setAccessibleName(Label11->text());
    Label13 = makeLabel(Frame10, QStringLiteral("上記プラグインの特記事項："), QRect(250, 60, 236, 16));
    txtPlginComment = new QPlainTextEdit(Frame10);
    txtPlginComment->setGeometry(250, 78, 236, 68);
    txtPlginComment->setReadOnly(true);
    txtPlginComment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtPlginComment->setAccessibleName(Label13->text());
    QPalette grey = txtPlginComment->palette();
    grey.setColor(QPalette::Base, platform::colorFromBgr(0x00C0C0C0));
    txtPlginComment->setPalette(grey);

    Frame7 = makeGroup(page,
                       QStringLiteral("日付の設定（整理券プラグインが日付の印字を"
                                      "サポートしているときに有効）"),
                       QRect(10, 194, 494, 106));
    Option4[0] =
        makeRadio(Frame7, QStringLiteral("システムの日付を使用（整理券印字と同時に日付を更新、デフォルト）"),
                  QRect(8, 18, 478, 16));
    Option4[1] = makeRadio(Frame7, QStringLiteral("システムの日付を使用（系統設定した時点の日付を保持）"),
                           QRect(8, 36, 478, 16));
    Label14 = makeLabel(Frame7,
                        QStringLiteral("系統設定した際の日付が保持され、日付が途"
                                       "中で変わっても次回系統設定するまで"
                                       "整理券の日付変更を行いません。"),
                        QRect(26, 52, 460, 28), true);
    Option4[2] = makeRadio(Frame7, QStringLiteral("右記の日付に固定"), QRect(8, 82, 130, 18));
    groupOptions(this, {Option4[0], Option4[1], Option4[2]});
    // The fixed date is a label, so the user can change it only through the date picker. Its text
    // is the stored value, which makes the format that pickDate writes matter.
    Label10 = new QLabel(Frame7);
    Label10->setGeometry(140, 80, 90, 20);
    Label10->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Label10->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label10->setAccessibleDescription(Option4[DateFixed]->text());
    Command7 = makeButton(Frame7, QStringLiteral("日付選択..."), QRect(236, 79, 84, 22));
}

// A label beside a control names it for screen readers (lists report their label this way).
void frmOption::linkLabels()
{
    // The indices of labels and controls differ, so a new pair has to be looked up in the page
    // builders. Each label is dereferenced below and must exist by now.
    const std::vector<std::pair<QLabel *, QWidget *>> pairs = {
        {Label3[0], Text2[0]},
        {Label3[1], Text2[1]},
        {Label4[2], Command5[0]},
        {Label4[3], Command5[1]},
        {Label4[4], Command5[2]},
        {Label4[5], Combo2},
        {Label6[0], Command8[0]},
        {Label6[1], Command8[1]},
        {Label6[2], Command8[2]},
        {Label6[3], M_Degit1},
        {Label8[0], Command9[0]},
        {Label8[1], Command9[1]},
        {Label8[2], Command9[2]},
        {Label9, Combo3},
        {Label17, Combo6},
        {Label16, Combo5},
        {Label1[0], txtSelectSound[0]},
        {Label1[1], txtSelectSound[1]},
        {Label1[2], Combo1},
        {Label1[3], txtSelectSound[8]},
        {Label1[4], txtSelectSound[9]},
        {Label1[5], txtSelectSound[10]},
        {Label1[9], txtSelectSound[4]},
        {Label1[10], txtSelectSound[5]},
        {Label1[11], txtSelectSound[6]},
        {Label2, txtSeiriPlgDir},
        {Label11, List1},
        {Label13, txtPlginComment},
    };
    for (const auto &[label, control] : pairs)
        label->setBuddy(control);
}

void frmOption::connectReactions()
{
    // A change of page fires toggled twice, once for the button going off and once for the one
    // coming on; only the latter may switch the page.
    for (int k = 0; k < 6; ++k)
        connect(Option1[k], &QAbstractButton::toggled, this, [this, k](bool on) {
            if (on)
                m_pages->setCurrentIndex(k);
        });
    for (int k = 0; k < 2; ++k)
        connect(Option5[k], &QAbstractButton::toggled, this, [this, k](bool on) {
            if (on)
                m_soundPages->setCurrentWidget(Frame2[k]);
        });

    // Each group or list is usable exactly while its check box is not cleared.
    auto follow = [this](QCheckBox *box, std::initializer_list<QWidget *> targets) {
        // The list behind an initializer_list is gone once the call returns, so the lambda keeps a
        // vector of its own for later signals.
        std::vector<QWidget *> list(targets);
        auto apply = [box, list] {
            // A greyed box counts as on here; only the fully cleared state disables the controls.
            for (QWidget *w : list)
                w->setEnabled(box->checkState() != Qt::Unchecked);
        };
        connect(box, &QCheckBox::stateChanged, this, apply);
        // Signals report changes only, so the starting state is applied once by hand.
        apply();
    };
    follow(Check1, {Frame3});
    follow(Check3[InfoStop], {Combo4[InfoStopCell], Check3[InfoStopFromZero]});
    follow(Check3[InfoSeiri], {Combo4[InfoSeiriCell]});
    follow(Check3[InfoKeitou], {Combo4[InfoKeitouCell]});
    follow(Check3[InfoColumn], {Combo4[InfoColumnCell], Combo4[InfoColumnIndex]});

    // The three picture groups count only while the pictures are set one by one.
    auto pictureGroups = [this] {
        // Only PanelAuto is asked, so the groups also show when neither of the two buttons is
        // selected.
        const bool each = !Option3[PanelAuto]->isChecked();
        for (QGroupBox *g : Frame6) {
            g->setEnabled(each);
            g->setVisible(each);
        }
    };
    // One click can run this for the button going off and the one coming on; it just sets states,
    // so repeating it does no harm.
    for (QRadioButton *o : Option3)
        connect(o, &QAbstractButton::toggled, this, pictureGroups);
    pictureGroups();

    auto preview = [this] {
        // Unlike the boxes above, a greyed box counts as off here: both groups are then disabled
        // and hidden.
        const bool on = chkUseSeiriPrev->checkState() == Qt::Checked;
        for (QGroupBox *g : {Frame10, Frame7}) {
            g->setEnabled(on);
            g->setVisible(on);
        }
    };
    connect(chkUseSeiriPrev, &QCheckBox::stateChanged, this, preview);
    preview();

    connect(Command4, &QPushButton::clicked, this, &frmOption::okClicked);
    for (int k = 0; k < 2; ++k) {
        connect(Command3[k], &QPushButton::clicked, this, [this, k] { pickFolder(k); });
        connect(Command10[k], &QPushButton::clicked, this, [this, k] { openFolder(k); });
    }
    // The slot numbers run to 10 but leave out 2, so the button is tested before it is connected.
    for (int k = 0; k < 11; ++k)
        if (cmdSelectSound[k])
            connect(cmdSelectSound[k], &QPushButton::clicked, this, [this, k] { pickSound(k); });
    for (int k = 0; k < 3; ++k)
        connect(Command6[k], &QPushButton::clicked, this, [this, k] { pickPanel(k); });
    // Copying the arrays into this list copies only their pointers, so the connections still reach
    // the dialog's own buttons.
    for (const auto &buttons : {Command5, Command8, Command9})
        for (ColorButton *b : buttons)
            connect(b, &QPushButton::clicked, this, [this, b] { chooseColor(b); });
    connect(Command1, &QPushButton::clicked, this, &frmOption::pickPlugin);
    connect(Command11, &QPushButton::clicked, this, &frmOption::forgetPlugin);
    connect(Command7, &QPushButton::clicked, this, &frmOption::pickDate);
}

// The dialog's own load: the sample cell, the number lists and the date.
void frmOption::load()
{
    M_Degit1->setDegitSize(0);
    updateSampleCell();
    // The options store list positions, not the numbers shown: a stored 0 appears as "1".
    // Combo4[4] is left out, because it chooses a data column and is filled below.
    for (int k = 0; k < 4; ++k) {
        for (int n = 1; n <= settingsfields::kInfoCells; ++n)
            Combo4[k]->addItem(QString::number(n));
    }
    for (QComboBox *list : {Combo1, Combo4[InfoColumnIndex]}) {
        for (int n = 1; n <= settingsfields::kDataColumns; ++n)
            list->addItem(QString::number(n));
    }
    AddComboItem();

    // The position in this list is what gets stored, so a text inserted in the middle would change
    // the meaning of saved settings. The array is sized by the constant, so both must change
    // together; the same holds for the two lists below.
    static const char16_t *const fontModes[settingsfields::kNameFonts] = {
        u"ゴシック体", u"明朝体", u"漢字はゴシック、それ以外は明朝", u"漢字は明朝、それ以外はゴシック",
        u"英数字はゴシック、それ以外は明朝"};
    for (const char16_t *item : fontModes)
        Combo3->addItem(QString::fromUtf16(item));
    static const char16_t *const tsugiwaModes[settingsfields::kPrefixModes] = {
        u"「次は」表示なし", u"「次は」を表示（「は」が小さい）", u"「次は」を表示（同じ大きさ）"};
    for (const char16_t *item : tsugiwaModes)
        Combo6->addItem(QString::fromUtf16(item));
    static const char16_t *const tsugiwaFonts[settingsfields::kPrefixFonts] = {
        u"すべてゴシック体", u"「は」だけ明朝体", u"すべて明朝体", u"「は」だけゴシック体"};
    for (const char16_t *item : tsugiwaFonts)
        Combo5->addItem(QString::fromUtf16(item));
}

void frmOption::AddComboItem()
{
    static const char16_t *const prefixes[settingsfields::kNumberingStyles] = {
        u"1,2,3...",           u"0,1,2...",           u"「なし」、1,2...",   u"「なし」、2,3...",
        u"「無券」、1,2...",   u"「無券」、2,3...",   u"「券なし」、1,2...", u"「券なし」、2,3...",
        u"「券無し」、1,2...", u"「券無し」、2,3...", u"(無地)、1,2...",     u"(無地)、2,3..."};
    // The last number depends on where counting begins. With 10 cells, say, style 0 runs from 1 to
    // 10 and style 1 from 0 to 9. Style 2 spends the first cell on a word and then runs from 1 to
    // 9, while style 3 continues from 2 to 10. From 2 on, even and odd styles repeat these two
    // cases.
    for (int i = 0; i < settingsfields::kNumberingStyles; ++i) {
        // The number the last label shows under the style.
        const int last = (i == 0 || (i >= 3 && i % 2 == 1)) ? kDegitCellCount : kDegitCellCount - 1;
        QString item = QString::fromUtf16(prefixes[i]) + QLatin1Char(' ') + QString::number(last);
        if (i == 0)
            item += QStringLiteral(" （既定の表示）");
        Combo2->addItem(item);
    }
    // A starting choice only; loadValue puts the stored style in its place.
    Combo2->setCurrentIndex(0);
}

// QDialog calls this for Escape and for a request to close the window. With nothing done here the
// dialog stays open, and okClicked is the way out for the user.
void frmOption::reject() {}

namespace {

// The texts of the dialog's blocks that the settings file stores, each with its name for the user.
class StoredTexts : public settingsfields::PassOver {
public:
    using PassOver::text;
    // Collects the text fields in the order of the visit and passes over those without a caption,
    // which have no name to show the user.
    void text(const settingsfields::Field &f, const QString &v)
    {
        if (f.caption != nullptr)
            texts.emplace_back(QString::fromUtf16(f.caption), v);
    }
    std::vector<std::pair<QString, QString>> texts;
};

} // namespace

// Gives one line for each text with a character that code page 932 lacks, naming the first such
// character only. The lines hold the whole text, so comparing two results also shows whether an
// affected text was edited.
QStringList frmOption::textsOutsideCp932(const Options &options)
{
    StoredTexts stored;
    settingsfields::visitDialogBlocks(stored, options);
    QStringList lines;
    for (const auto &[name, text] : stored.texts) {
        const qsizetype at = platform::firstNonCp932(text);
        if (at >= 0) {
            // A character beyond U+FFFF, such as U+1F68C, takes two code units, and cutting
            // between them would show a broken character. The size test covers a lone first half
            // at the end of the text.
            const qsizetype length = text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
            // All three texts go into a single arg() call, so a "%1" typed by the user is not
            // taken for a placeholder.
            lines << QStringLiteral("・%1（「%2」）: %3").arg(name, text.mid(at, length), text);
        }
    }
    return lines;
}

// To be called once *m_value holds the loaded settings. okClicked compares against this list, so
// texts that were left alone do not bring up the warning again.
void frmOption::noteLoadedTexts()
{
    // Texts that came back whole from the extras file were warned about when they were set.
    m_warnedTexts = textsOutsideCp932(*m_value);
}

void frmOption::okClicked()
{
    // The settings file holds texts in code page 932 only: say which texts it cannot hold, once
    // for each new set of them.
    Options shown = *m_value;
    // Goes into a copy, so *m_value still holds the old options while the warning is open.
    GetOptionInfo(shown);
    const QStringList outside = textsOutsideCp932(shown);
    if (!outside.isEmpty() && outside != m_warnedTexts) {
        platform::messageBox(
            this,
            QStringLiteral("次の項目には、設定ファイルに書けない文字が含まれています。\n\n") +
                outside.join(QLatin1Char('\n')) +
                QStringLiteral("\n\n設定ファイルにはこれらの文字が「?」として書かれ、"
                               "元の文字は設定ファイルと同じフォルダーの補助ファイル「%1」に"
                               "保存されます。補助ファイルを消したり、設定ファイルをほかのプログラムで"
                               "書き換えたりすると、これらの項目は元に戻せません。")
                    .arg(QFileInfo(mdlIniIoEx::extrasPath(mdlIniIoEx::settingsPath())).fileName()),
            QString(), platform::MsgIcon::Warning, platform::MsgButtons::Ok);
    }
    // Also stored when the list is empty: if the user removes such a text and enters it again
    // later, the warning returns.
    m_warnedTexts = outside;
    // The controls' values go into the value here, and only here.
    *m_value = shown;
    // The owner is told after the value is written, so its callback already finds the new options
    // there.
    SetProp();
    accept();
}

void frmOption::SetProp()
{
    if (onSetProp)
        onSetProp();
}

// Returns false for an empty path, for a missing callback and when the callback turns the file
// down; the caller sees no difference between the three.
bool frmOption::SetPlgin(const QString &path)
{
    if (path.isEmpty())
        return false;
    return onSetPlgin ? onSetPlgin(path, List1, txtPlginComment) : false;
}

QString frmOption::GetPathString()
{
    // The start folder comes from a member, so whoever calls this has to set m_pickerStart first,
    // as pickFolder does.
    return Kv3FolderDlg(this, kFolderTitle, m_pickerStart);
}

void frmOption::pickFolder(int k)
{
    // 1 - k is the other folder field, whose text serves as the starting point when this one is
    // empty.
    m_pickerStart = startFolder(Text2[k]->text(), true, {Text2[1 - k]});
    const QString folder = GetPathString();
    // Cleared at once, so the next use of the picker does not start from an old folder.
    m_pickerStart.clear();
    if (!folder.isEmpty())
        Text2[k]->setText(folder);
}

// Opens the folder in the desktop's file manager, and only an existing folder: a file named here is never
// opened (let alone run), and nothing is shown when the text names no folder.
void frmOption::openFolder(int k)
{
    const QString text = Text2[k]->text();
    if (text.trimmed().isEmpty())
        return;
    // isDir() is false for files and for paths that do not exist, so only a real folder gets past
    // the test below.
    const QFileInfo info(text);
    if (!info.isDir())
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

void frmOption::pickSound(int k)
{
    static const QStringList filters = {QStringLiteral("Waveサウンド(*.wav)"),
                                        QStringLiteral("MIDIサウンド(*.mid)")};
    // The related fields are all ten slots in a fixed order, whichever slot k is. The slot itself
    // may be among them, since an empty text is passed over. An empty result leaves the slot's
    // text as it was.
    const QString path =
        Kv3FileDlg(this, filters, QStringLiteral("サウンドの選択"),
                   startFolder(txtSelectSound[k]->text(), false,
                               {txtSelectSound[SoundKeitou], txtSelectSound[SoundReset],
                                txtSelectSound[StepSndAlways], txtSelectSound[StepSndColumn1],
                                txtSelectSound[StepSndColumn2], txtSelectSound[StepSndColumn3],
                                txtSelectSound[TapeSndAlways], txtSelectSound[TapeSndFlag1],
                                txtSelectSound[TapeSndFlag2], txtSelectSound[TapeSndFlag3]}));
    if (!path.isEmpty())
        txtSelectSound[k]->setText(path);
}

void frmOption::pickPanel(int k)
{
    static const QStringList filters = {QStringLiteral("ビットマップ(*.bmp)"),
                                        QStringLiteral("GIF画像(*.gif)"), QStringLiteral("JPEG画像(*.jpg)")};
    // With an empty field the picker starts from the first picture set in the order OFF, ON1, ON2.
    const QString path = Kv3FileDlg(this, filters, QStringLiteral("パネル画像の選択"),
                                    startFolder(txtSelectPanel[k]->text(), false,
                                                {txtSelectPanel[BacklightOff], txtSelectPanel[BacklightOn1],
                                                 txtSelectPanel[BacklightOn2]}));
    if (!path.isEmpty())
        txtSelectPanel[k]->setText(path);
}

void frmOption::pickPlugin()
{
    static const QStringList filters = {QStringLiteral("整理券プラグイン(*.4SP)")};
    const QString path = Kv3FileDlg(this, filters, QStringLiteral("プラグインの選択"),
                                    startFolder(txtSeiriPlgDir->text(), false));
    // Leaves before anything is cleared, so cancelling keeps the current plugin and its details.
    if (path.isEmpty())
        return;
    if (onClearCompanyList)
        onClearCompanyList();
    // The path enters the field only after the callback has accepted the file. Otherwise the field
    // keeps the former path and the message below is shown.
    if (SetPlgin(path)) {
        txtSeiriPlgDir->setText(path);
        return;
    }
    platform::messageBox(this, QStringLiteral("指定したファイルはプラグインでないか、内容が不正です"),
                         QStringLiteral("プラグインロードエラー"), platform::MsgIcon::Critical,
                         platform::MsgButtons::Ok);
}

// Empties the controls only; the stored path goes when the dialog is confirmed with OK.
void frmOption::forgetPlugin()
{
    txtSeiriPlgDir->clear();
    List1->clear();
    txtPlginComment->clear();
}

void frmOption::pickDate()
{
    SystemTime date{};
    // A result of 0 means that no date was chosen, and the label keeps its text.
    if (Call_dlg111(this, date) == 0)
        return;
    // Month and day are padded to two digits, so 5 March 2024 becomes 2024/03/05, the same form as
    // the constructor's yyyy/MM/dd.
    Label10->setText(QStringLiteral("%1/%2/%3")
                         .arg(date.wYear)
                         .arg(date.wMonth, 2, 10, QLatin1Char('0'))
                         .arg(date.wDay, 2, 10, QLatin1Char('0')));
}

void frmOption::GetBtnColor(ColorButton *button)
{
    // Passed in as the starting colour and read back as the chosen one; a result of 0 leaves the
    // button alone. The custom colours are taken from the value itself, as they have no control in
    // the dialog.
    qint32 colour = static_cast<qint32>(button->BackColor());
    if (Kv3ChooseColor(this, colour, m_value->custColors) != 0)
        button->setBackColor(static_cast<quint32>(colour));
}

void frmOption::chooseColor(ColorButton *button)
{
    GetBtnColor(button);
    // Only the three digit colours appear in the sample cell, so other buttons need no refresh.
    if (std::find(Command8.begin(), Command8.end(), button) != Command8.end())
        updateSampleCell();
}

// Has to be called after each change to one of the Command8 colours, by the user or by loading, as
// nothing calls it by signal.
void frmOption::updateSampleCell()
{
    M_Degit1->setBackColor(Command8[CellBack]->BackColor());
    M_Degit1->setBaseForeColor(Command8[CellUnlit]->BackColor());
    M_Degit1->setDegitForeColor(Command8[CellLit]->BackColor());
}

void frmOption::showEvent(QShowEvent *event)
{
    // A spontaneous event comes from the window system, for instance when a minimised window is
    // restored; reloading then would throw away the user's edits. When the program shows the
    // dialog, the controls start afresh from the value.
    if (!event->spontaneous())
        loadValue();
    QDialog::showEvent(event);
}
