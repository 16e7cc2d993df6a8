#include "control/frmCtl.h"

#include "control/ControlIndex.h"
#include "control/Controls.h"

#include "companion/Companion.h"
#include "fare/FareLogic.h"
#include "fare/RouteSetting.h"
#include "panel/Form1.h"
#include "platform/Failure.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/ModalReturn.h"
#include "platform/OwnFiles.h"
#include "platform/Time.h"
#include "platform/Colors.h"
#include "platform/Units.h"
#include "platform/WindowPlace.h"
#include "preview/mdlSeiriken.h"
#include "route/RouteData.h"
#include "tapefile/TapeFile.h"
#include "optionsdialog/OptionWidgets.h"
#include "settingsfile/Records.h"
#include "optionsdialog/frmOption.h"
#include "sound/mdlSndAPI.h"
#include "speech/mdlM_Tape.h"
#include "platform/Fonts.h"

#include <QAction>
#include <QCoreApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>

#include <algorithm>

using namespace ctlindex;

namespace {

// Only the route picker in front takes the keyboard focus: the one behind it is covered whole, so
// Tab must not land on its controls. Their own focus policies come back when it is in front again.
void focusFrontPickerOnly(QWidget *back, QWidget *front)
{
    static const char *const kPolicy = "miratosFocusPolicy";
    const QList<QWidget *> behind = back->findChildren<QWidget *>();
    for (QWidget *w : behind) {
        if (!w->property(kPolicy).isValid())
            w->setProperty(kPolicy, static_cast<int>(w->focusPolicy()));
    }
    for (QWidget *w : behind) {
        w->setFocusPolicy(Qt::NoFocus);
        // Also while the window is inactive: it would give the focus back to it when activated.
        if (w->window()->focusWidget() == w)
            w->clearFocus();
    }
    // The widgets with a focus proxy first: a policy set on one is passed on to its proxy (a
    // list's viewport to the list), which then takes its own.
    QList<QWidget *> ahead = front->findChildren<QWidget *>();
    std::stable_partition(ahead.begin(), ahead.end(), [](QWidget *w) { return w->focusProxy() != nullptr; });
    for (QWidget *w : ahead) {
        const QVariant policy = w->property(kPolicy);
        if (policy.isValid())
            w->setFocusPolicy(static_cast<Qt::FocusPolicy>(policy.toInt()));
    }
}

// Links the widgets into their window's focus chain in the order given. QWidget::setTabOrder
// takes only widgets that accept focus, so the policies are lifted for the links and put back
// after, first on the widgets with a focus proxy: a policy set on one is passed on to its proxy
// (a list's viewport to the list).
void linkFocusChain(const QList<QWidget *> &chain)
{
    QList<std::pair<QWidget *, Qt::FocusPolicy>> policies;
    for (QWidget *w : chain)
        policies.append({w, w->focusPolicy()});
    std::stable_partition(policies.begin(), policies.end(),
                          [](const auto &p) { return p.first->focusProxy() != nullptr; });
    for (QWidget *w : chain)
        w->setFocusPolicy(Qt::TabFocus);
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    for (const auto &[w, policy] : policies)
        w->setFocusPolicy(policy);
}

// The keypad, list and route-setting sounds play on S1 and the step sound on S2, so the two kinds
// are addressed separately.
const QString kChannelS1 = QStringLiteral("S1");
const QString kChannelS2 = QStringLiteral("S2");

QFont faceFont(const char *face, double points, bool bold = false)
{
    QFont font(platform::faceFamily(QString::fromUtf8(face)));
    font.setPixelSize(platform::pointsToPixels(points));
    font.setBold(bold);
    return font;
}

const char *const kPGothic = "ＭＳ Ｐゴシック";
const char *const kGothic = "ＭＳ ゴシック";

// Sets the colours a control draws with; colours are 0x00BBGGRR.
void setColours(QWidget *w, QPalette::ColorRole textRole, quint32 text, QPalette::ColorRole backRole,
                quint32 back)
{
    QPalette p = w->palette();
    // The text role is set for the Active and Inactive groups only, so a disabled control keeps
    // the palette's own disabled text colour. The background is set without a group and therefore
    // holds in all three states.
    p.setColor(QPalette::Active, textRole, platform::colorFromBgr(text));
    p.setColor(QPalette::Inactive, textRole, platform::colorFromBgr(text));
    p.setColor(backRole, platform::colorFromBgr(back));
    w->setPalette(p);
}

// Leaves the Disabled group alone, as setColours does, so a label inside a disabled frame takes
// the palette's disabled text colour.
void setTextColour(QWidget *w, quint32 text)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Active, QPalette::WindowText, platform::colorFromBgr(text));
    p.setColor(QPalette::Inactive, QPalette::WindowText, platform::colorFromBgr(text));
    w->setPalette(p);
}

// Without a group argument the colour holds for the disabled state too: a yellow step button keeps
// yellow in its palette while it cannot be pressed.
void setButtonColour(QWidget *w, quint32 back)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Button, platform::colorFromBgr(back));
    w->setPalette(p);
}

QLabel *makeLabel(QWidget *parent, const QString &text, QRect place, quint32 colour,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(place);
    label->setAlignment(align);
    setTextColour(label, colour);
    return label;
}

} // namespace

frmCtl::frmCtl(Form1 &panel, std::function<frmOption &()> optionsDialog, Options &values, mdlSndAPI &sound,
               mdlM_Tape &tape, route::RouteState &route, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_panel(panel)
    , m_optionsDialog(std::move(optionsDialog))
    , m_values(values)
    , m_sound(sound)
    , m_tape(tape)
    , m_route(route)
{
    setWindowTitle(QStringLiteral("集中操作盤"));
    setAccessibleName(QStringLiteral("集中操作盤"));
    setFont(faceFont(kPGothic, 9));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setFixedSize(kWidth, kHeight);

    buildPickers();
    buildControls();
    buildPreviewArea();
    buildTapeGroup();

    hooks.EndProgram = [] { QCoreApplication::exit(0); };
}

frmCtl::~frmCtl() = default;

void frmCtl::buildPickers()
{
    for (int i = 0; i < 2; ++i) {
        Frame1[i] = new PickerFrame(this);
        Frame1[i]->setGeometry(2, -4, 133, 175);
        QPalette fp = Frame1[i]->palette();
        fp.setColor(QPalette::Window, Qt::black);
        Frame1[i]->setPalette(fp);
        Frame1[i]->setAccessibleName(QStringLiteral("系統設定"));
        connect(Frame1[i], &PickerFrame::DblClick, this, [this, i] { Frame1_DblClick(i); });
    }

    // Keypad.
    QFrame *keypad = Frame1[1];
    Label9 = new QLabel(keypad);
    Label9->setGeometry(17, 11, 103, 22);
    Label9->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Label9->setAccessibleName(QStringLiteral("系統設定"));
    const QFont displayFont = faceFont(kGothic, 14.25);
    const QRect displayPlaces[3] = {{15, 12, 54, 21}, {75, 12, 10, 10}, {86, 12, 31, 18}};
    const QString displayNames[3] = {QStringLiteral("系統"), QStringLiteral("-"), QStringLiteral("区間")};
    for (int i = 0; i < 3; ++i) {
        Label2[i] = makeLabel(keypad, i == 1 ? QStringLiteral("-") : QString(), displayPlaces[i], 0x000080FF,
                              i == 1 ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignRight | Qt::AlignTop);
        Label2[i]->setFont(displayFont);
        // The displays read as their digits; the description says which one.
        Label2[i]->setAccessibleDescription(displayNames[i]);
    }

    // Key grid: rows 7 8 9 / 4 5 6 / 1 2 3 / 0 系統 区間.
    const int colX[3] = {22, 54, 86};
    const int rowY[4] = {38, 65, 93, 121};
    const int grid[4][3] = {{7, 8, 9}, {4, 5, 6}, {1, 2, 3}, {0, 10, 11}};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            const int key = grid[r][c];
            const QString caption = key < 10    ? QString::number(key)
                                    : key == 10 ? QStringLiteral("系統")
                                                : QStringLiteral("区間");
            auto *button = new WrapButton(caption, keypad);
            button->setGeometry(colX[c], rowY[r], 30, key == 0 ? 27 : 26);
            if (key < 10) {
                button->setFont(faceFont(kPGothic, 15.75, true));
                setButtonColour(button, 0x00E0E0E0);
            } else {
                button->setFont(faceFont(kPGothic, 8.25));
                setButtonColour(button, 0x0000FFFF);
            }
            button->setFocusPolicy(Qt::NoFocus);
            CommandButton1[key] = button;
            connect(button, &QPushButton::clicked, this, [this, key] { CommandButton1_Click(key); });
        }
    }
    Command1[PickerKeypad] = new WrapButton(QStringLiteral("リセット"), keypad);
    Command1[PickerKeypad]->setGeometry(22, 150, 92, 21);
    connect(Command1[PickerKeypad], &QPushButton::clicked, this, [this] { RouteSetting(PickerKeypad); });

    // Without stored settings the keypad is in front (the list picker behind, still empty).
    Frame1[0]->lower();
    focusFrontPickerOnly(Frame1[0], Frame1[1]);
}

void frmCtl::buildListPicker()
{
    if (Command1[PickerLists] != nullptr)
        return;
    QFrame *lists = Frame1[0];
    Label5 = makeLabel(lists, QStringLiteral("系統設定"), {15, 17, 102, 25}, 0x00FFFFFF,
                       Qt::AlignHCenter | Qt::AlignTop);
    Label5->setFont(faceFont(kPGothic, 14.25));
    Label6 = makeLabel(lists, QStringLiteral("系　統"), {16, 47, 47, 16}, 0x00FFFFFF,
                       Qt::AlignHCenter | Qt::AlignTop);
    Label7 = makeLabel(lists, QStringLiteral("区間"), {95, 47, 24, 16}, 0x00FFFFFF);
    // One digit list: the route lists overlap, each showing one digit of a wider list; all are
    // chosen with the mouse or the wheel and are no stops of Tab.
    const auto digitList = [lists](int x, int width, const QString &name, int digit) {
        auto *list = new DigitList(lists);
        list->setGeometry(x, 61, width, 21);
        list->setFont(faceFont(kGothic, 12.75));
        list->setAccessibleName(name);
        list->setAccessibleDescription(QStringLiteral("%1桁目").arg(digit + 1));
        list->setFocusPolicy(Qt::NoFocus);
        return list;
    };
    const int routeX[5] = {6, 19, 32, 45, 58};
    for (int i = 0; i < 5; ++i) {
        List2[i] = digitList(routeX[i], 31, QStringLiteral("系　統"), i);
        connect(List2[i], &DigitList::Click, this, [this, i] { List2_Click(i); });
    }
    Picture1 = new QWidget(lists);
    Picture1->setGeometry(71, 55, 11, 31);
    Picture1->setAutoFillBackground(true);
    QPalette sp = Picture1->palette();
    sp.setColor(QPalette::Window, Qt::black);
    Picture1->setPalette(sp);
    const int sectionX[3] = {82, 98, 114};
    for (int i = 0; i < 3; ++i) {
        List3[i] = digitList(sectionX[i], 15, QStringLiteral("区間"), i);
        connect(List3[i], &DigitList::Click, this, [this, i] { List3_Click(i); });
    }
    Command1[PickerLists] = new WrapButton(QStringLiteral("リセット"), lists);
    Command1[PickerLists]->setGeometry(7, 97, 123, 21);
    connect(Command1[PickerLists], &QPushButton::clicked, this, [this] { RouteSetting(PickerLists); });

    // Made inside a frame that may be shown already, where a new child stays hidden until shown.
    for (QWidget *w : lists->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        w->show();
    // Made last, they would come last in the tab order: they come before the keypad, as the
    // window shows them, left to right.
    QList<QWidget *> made;
    QList<QWidget *> others;
    for (QWidget *w = nextInFocusChain(); w != this; w = w->nextInFocusChain())
        (w != lists && lists->isAncestorOf(w) ? made : others).append(w);
    const qsizetype keypadAt = others.indexOf(Frame1[PickerKeypad]) + 1;
    linkFocusChain(others.mid(0, keypadAt) + made + others.mid(keypadAt));
    if (PickerMode == PickerLists)
        focusFrontPickerOnly(Frame1[PickerLists], Frame1[PickerKeypad]);
    emit listPickerBuilt();
}

void frmCtl::buildControls()
{
    Check1 = new WrapButton(QStringLiteral("表示消去"), this);
    Check1->setCheckable(true);
    Check1->setGeometry(142, 5, 85, 25);
    Check1->setEnabled(false);
    connect(Check1, &QPushButton::toggled, this, [this] { DisplayClear(); });

    const QString stepCaptions[2] = {QStringLiteral("データ戻し"), QStringLiteral("データ送り")};
    const QRect stepPlaces[2] = {{138, 33, 43, 50}, {182, 33, 46, 50}};
    for (int i = 0; i < 2; ++i) {
        Command2[i] = new WrapButton(stepCaptions[i], this);
        Command2[i]->setGeometry(stepPlaces[i]);
        setButtonColour(Command2[i], 0x0000FFFF);
        Command2[i]->setEnabled(false);
        connect(Command2[i], &QPushButton::clicked, this, [this, i] { StepStop(i); });
    }

    // Backlight.
    Frame2 = new QGroupBox(QStringLiteral("バックライト"), this);
    Frame2->setGeometry(231, 4, 113, 48);
    Frame2->setAccessibleName(QStringLiteral("バックライト"));
    setTextColour(Frame2, 0x00FFFFFF);
    const QString lightCaptions[3] = {QStringLiteral("OFF"), QStringLiteral("ON1"), QStringLiteral("ON2")};
    const quint32 lightColours[3] = {0x00000000, 0x000000FF, 0x00FF0000};
    const int lightX[3] = {5, 41, 76};
    for (int i = 0; i < 3; ++i) {
        Option4[i] = new WrapButton(lightCaptions[i], Frame2);
        Option4[i]->setGeometry(lightX[i], 22, 34, 22);
        Option4[i]->setCheckable(true);
        Option4[i]->setAutoExclusive(true);
        QPalette lp = Option4[i]->palette();
        lp.setColor(QPalette::Active, QPalette::ButtonText, platform::colorFromBgr(lightColours[i]));
        lp.setColor(QPalette::Inactive, QPalette::ButtonText, platform::colorFromBgr(lightColours[i]));
        Option4[i]->setPalette(lp);
        // OFF is selected at the start, without a switch.
        Option4[i]->setChecked(i == 0);
        // Whatever selects the button (a click, the arrow keys, the accessibility toggle, a program)
        // switches the board, once per change of the selection.
        connect(Option4[i], &QPushButton::toggled, this, [this, i](bool on) {
            if (on)
                Option4_Click(i);
        });
    }

    // Scrolling and the late-night fare.
    Frame6 = new QGroupBox(this);
    Frame6->setGeometry(230, 52, 115, 94);
    const QString scrollCaptions[2] = {QStringLiteral("ｽｸﾛｰﾙ速度"), QStringLiteral("ｽｸﾛｰﾙ間隔")};
    const QRect captionPlaces[2] = {{4, 10, 65, 14}, {4, 43, 64, 14}};
    const QRect valuePlaces[2] = {{70, 9, 38, 16}, {70, 41, 38, 16}};
    const QRect barPlaces[2] = {{8, 27, 96, 12}, {9, 60, 94, 12}};
    const int barMin[2] = {kScrollSpeedRange.left, kScrollWaitRange.left};
    const int barMax[2] = {kScrollSpeedRange.right, kScrollWaitRange.right};
    for (int i = 0; i < 2; ++i) {
        Label3[i] = makeLabel(Frame6, scrollCaptions[i], captionPlaces[i], 0x00FFFFFF,
                              Qt::AlignHCenter | Qt::AlignTop);
        Label1[i] = makeLabel(Frame6, QString::number(barMax[i]), valuePlaces[i], 0x0080C0FF,
                              Qt::AlignRight | Qt::AlignVCenter);
        Label1[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        Label1[i]->setAutoFillBackground(true);
        QPalette lp = Label1[i]->palette();
        lp.setColor(QPalette::Window, Qt::black);
        Label1[i]->setPalette(lp);
        Label1[i]->setAccessibleDescription(scrollCaptions[i]);

        // The minimum lies above the maximum, so moving right lowers the value.
        HScroll1[i] = new ReversedScrollBar(barMin[i], barMax[i], Frame6);
        HScroll1[i]->setGeometry(barPlaces[i]);
        HScroll1[i]->setShownValue(barMax[i]);
        HScroll1[i]->setAccessibleName(scrollCaptions[i]);
        connect(HScroll1[i], &QScrollBar::valueChanged, this, [this, i] { HScroll1_Change(i); });
    }
    Check2 = new QCheckBox(QStringLiteral("深夜料金"), Frame6);
    Check2->setGeometry(7, 75, 101, 18);
    Check2->setAutoFillBackground(true);
    Check2->setBackgroundRole(QPalette::Window);
    setColours(Check2, QPalette::WindowText, 0x00C0FFFF, QPalette::Window, 0x00800000);
    Check2->setAccessibleName(QStringLiteral("深夜料金"));

    Command4 = new WrapButton(QStringLiteral("設定..."), this);
    Command4->setGeometry(230, 150, 56, 20);
    connect(Command4, &QPushButton::clicked, this, &frmCtl::Command4_Click);
    Command8 = new WrapButton(QStringLiteral("ﾊﾞｰｼﾞｮﾝ"), this);
    Command8->setGeometry(286, 150, 58, 20);
    connect(Command8, &QPushButton::clicked, this, &frmCtl::Command8_Click);

    Check4 = new WrapButton(QStringLiteral(">>"), this);
    Check4->setCheckable(true);
    Check4->setGeometry(329, 3, 22, 20);
    Check4->setToolTip(QStringLiteral("整理券プレビューを開きます"));
    connect(Check4, &QPushButton::toggled, this, &frmCtl::Check4_Click);
}

void frmCtl::buildPreviewArea()
{
    Label4 = makeLabel(this, QStringLiteral("整理券プレビュー"), {358, 9, 90, 15}, 0x00FFFFFF);
    picSeirikenPrev = new SeirikenPicture(this);
    picSeirikenPrev->setGeometry(361, 26, 220, 93);
    // What shows between the caption and the company list; a larger ticket is scaled down to it.
    picSeirikenPrev->setFitArea(kPreviewArea);
    picSeirikenPrev->Cls();
    picSeirikenPrev->setAccessibleName(QStringLiteral("整理券プレビュー"));
    Combo1 = new QComboBox(this);
    Combo1->setGeometry(362, 144, 200, 20);
    Combo1->setAccessibleName(QStringLiteral("整理券プレビュー"));
    Combo1->setAccessibleDescription(QStringLiteral("社名"));
    // Beyond the window's edge until the preview opens (applyPreviewWidth).
    Combo1->setFocusPolicy(Qt::NoFocus);

    // A right-button press on the picture pops up its menu; "コピー(&C)" copies the picture.
    MnuHide = picSeirikenPrev->MnuHide;
    MnuHideCopy = picSeirikenPrev->MnuHideCopy;
}

void frmCtl::buildTapeGroup()
{
    grpM_Tape = new QGroupBox(QStringLiteral("音合使用不可"), this);
    grpM_Tape->setGeometry(139, 84, 86, 85);
    grpM_Tape->setAutoFillBackground(true);
    setColours(grpM_Tape, QPalette::WindowText, 0x0000FFFF, QPalette::Window, 0x00969696);
    grpM_Tape->setAccessibleName(QStringLiteral("音合使用不可"));

    cmdTapeBack = new WrapButton(QStringLiteral("戻し"), grpM_Tape);
    cmdTapeBack->setGeometry(5, 15, 39, 46);
    setButtonColour(cmdTapeBack, 0x0000C000);
    cmdTapeNext = new WrapButton(QStringLiteral("送り"), grpM_Tape);
    cmdTapeNext->setGeometry(44, 15, 38, 46);
    setButtonColour(cmdTapeNext, 0x0000C000);
    cmdTapeStop = new WrapButton(QStringLiteral("■"), grpM_Tape);
    cmdTapeStop->setGeometry(5, 62, 39, 20);
    cmdTapeSet = new WrapButton(QStringLiteral("調整"), grpM_Tape);
    cmdTapeSet->setGeometry(44, 62, 38, 20);
    // Disabled one by one as well as through the group: enabling the group later does not enable a
    // child that was disabled itself, so the tape host has to enable these buttons separately.
    for (QPushButton *b : {cmdTapeBack, cmdTapeNext, cmdTapeStop, cmdTapeSet})
        b->setEnabled(false);
    grpM_Tape->setEnabled(false);
}

// ---------------------------------------------------------------- window life cycle

void frmCtl::showEvent(QShowEvent *event)
{
    if (!m_loaded)
        Load();
    QWidget::showEvent(event);
}

void frmCtl::Load()
{
    if (m_loaded)
        return;
    m_loaded = true;

    m_panel.setWindowTitle(QStringLiteral("ミラトス - 型番:") + platform::programBaseName());

    // Each key is trimmed to (2, 2) .. (28, 25) of its own area with slightly rounded corners.
    for (int i = 0; i < 12; ++i) {
        QPainterPath path;
        path.addRoundedRect(QRectF(2, 2, 26, 23), 1, 1);
        KeyRegion[i] = QRegion(path.toFillPolygon().toPolygon());
        CommandButton1[i]->setMask(KeyRegion[i]);
    }

    // grpM_Tape's caption and enabled state as the speech engine will have them; the engine itself
    // (espeak-ng, MeCab and the audio libraries they bring) is made at its first use: the first
    // route setting that loads announcements, a press, the voice dialog.
    m_tape.ExpectSpeech();
}

void frmCtl::closeEvent(QCloseEvent *event)
{
    const platform::MsgResult answer = platform::messageBox(
        this, QStringLiteral("ミラトスを終了しますか？"), QStringLiteral("ミラトスの終了確認"),
        platform::MsgIcon::Question, platform::MsgButtons::YesNo);
    if (answer != platform::MsgResult::Yes) {
        event->ignore();
        return;
    }
    event->accept();
    EndInOrder();
}

void frmCtl::EndInOrder()
{
    // The shutdown runs to its end; a click made meanwhile finds the program gone.
    platform::Operation operation;

    m_panel.showName(QString());
    // The keys keep their shapes; only our handles to the regions are released.
    for (QRegion &region : KeyRegion)
        region = QRegion();
    m_sound.SndCloseAll();
    m_tape.ReleaseSpeech();
    if (hooks.SaveSettings)
        hooks.SaveSettings();
    if (hooks.EndProgram)
        hooks.EndProgram();
}

// ---------------------------------------------------------------- route setting

void frmCtl::playS1(const QString &path)
{
    m_sound.SndPlayFile(path, kChannelS1, false, 0);
}

void frmCtl::RouteSetting(int index)
{
    // Input arriving in the pause or the yields waits until the first stop is shown.
    platform::Operation operation;
    // The pages stop on page 1 before the route table changes under them.
    m_panel.stopTicketPages();
    // The options' folders, then, for an installed program, the user's own route folder.
    const QStringList routeFolders =
        platform::routeFolders(platform::withSeparator(m_values.folderInfo.FareDataFolder));
    const QStringList tapeFolders =
        platform::routeFolders(platform::withSeparator(m_values.folderInfo.TapeDataFolder));
    QStringList routePaths;

    playS1(m_values.soundInfo.SndKeitou);

    QString routeText;
    QString sectionText;
    if (index == PickerKeypad) {
        routeText = Label2[DisplayRoute]->text();
        sectionText = Label2[DisplaySection]->text();
    } else {
        // Lists never made have no digit chosen.
        for (DigitList *list : List2)
            routeText += list != nullptr ? list->selectedText() : QString();
        for (DigitList *list : List3)
            sectionText += list != nullptr ? list->selectedText() : QString();
    }
    const QString routeNumber = fare::startRouteSetting(m_route, routeText, sectionText);

    try {
        QString tapeFolder = tapeFolders.first();
        for (const QString &folder : tapeFolders) {
            if (QFileInfo::exists(tapefile::findFile(folder, routeNumber))) {
                tapeFolder = folder;
                break;
            }
        }
        m_tape.LoadTapeData(tapeFolder, routeNumber);

        // The reader refuses a missing file (53), a missing folder (76) and anything that is not a
        // regular file within the route file's cap (75) before it reads a byte.
        const QString routePath = platform::firstExisting(
            routeFolders, [&](const QString &f) { return fare::routeFilePath(f, routeNumber); }, &routePaths);
        const route::ReadOutcome outcome = fare::readRouteInto(m_route, routePath);
        switch (outcome.kind) {
        case route::ReadOutcome::Kind::Read: break;
        case route::ReadOutcome::Kind::NoStops:
            platform::messageBox(this,
                                 QStringLiteral("指定した系統はデータの数が0(未登録)の可能性があります..."));
            return;
        case route::ReadOutcome::Kind::SectionRefused:
            platform::messageBox(this, QStringLiteral("指定した区間はデータの数よりも多いです...\r\n"
                                                      "  解決法：正しい区間を入力して下さい."));
            return;
        case route::ReadOutcome::Kind::Failed: throw platform::Failure(outcome.code, outcome.description);
        }

        SavedTsugiwaMode = static_cast<qint16>(m_panel.prefixMode());
        m_panel.showStopName(QStringLiteral("系統選別中"), SavedTsugiwaMode, true);

        // Lamp test: every segment of every fare cell lit for three seconds.
        m_panel.lightAllSegments();
        platform::clock().yield(platform::yieldpoint::LampTest);
        platform::clock().waitPainting(3000, platform::yieldpoint::LampTestPause);
        m_panel.clearFares();

        Command2[StepBack]->setEnabled(true);
        Command2[StepForward]->setEnabled(true);
        Check1->setEnabled(true);

        TicketDate = fare::FareLogic(m_route, m_values).ticketDate(platform::clock().now());

        m_panel.setPrefixMode(SavedTsugiwaMode);
        DispData(m_route.CurrentIndex + 1);
    } catch (const platform::Failure &failure) {
        if (failure.code() == platform::FileNotFound) {
            // The message names every file looked for.
            QStringList lines{QStringLiteral("指定した系統のデータがありません...")};
            for (const QString &path : routePaths)
                lines << QDir::toNativeSeparators(path);
            platform::messageBox(this, lines.join(QStringLiteral("\r\n")));
        } else {
            platform::messageBox(this, failure.description());
        }
    }
}

void frmCtl::CommandButton1_Click(int index)
{
    playS1(m_values.soundInfo.SndReset);
    if (index <= 9) {
        QLabel *target = KeypadOnRoute ? Label2[DisplayRoute] : Label2[DisplaySection];
        const int limit = KeypadOnRoute ? 5 : 3;
        if (target->text().size() < limit)
            target->setText(target->text() + QString::number(index));
    } else if (index == KeyKeitou) {
        KeypadOnRoute = true;
        Label2[DisplayRoute]->clear();
    } else if (index == KeyKukan) {
        KeypadOnRoute = false;
        Label2[DisplaySection]->clear();
    }
}

void frmCtl::List2_Click(int)
{
    playS1(m_values.soundInfo.SndReset);
}

void frmCtl::List3_Click(int)
{
    playS1(m_values.soundInfo.SndKeitou);
}

void frmCtl::Frame1_DblClick(int index)
{
    if (index < 0 || index > 1)
        return;
    if (index == PickerKeypad)
        buildListPicker();
    PickerMode = static_cast<qint16>(index);
    Frame1[index]->lower();
    focusFrontPickerOnly(Frame1[index], Frame1[1 - index]);
}

// ---------------------------------------------------------------- fares and stepping

void frmCtl::DispData(int n)
{
    if (n < 1 || n > route::kMaxStops)
        return;
    // The fares, the preview and the name of one stop: input waits until all three are shown.
    platform::Operation operation;
    const route::StopRecord &stop = m_route.table[n];

    // The fares from the section's cell on, then the information digits over them.
    const bool lateNight = Check2->checkState() == Qt::Checked;
    for (const fare::CellWrite &write : fare::FareLogic(m_route, m_values).cellWrites(n, lateNight))
        m_panel.showFare(write.cell, write.value);
    // Ticket numbers past the cells: page 1 now, the later pages in turn.
    m_panel.showTicketPages(m_route, m_values, n, lateNight);

    if (hooks.DrawSeirikenPrev)
        hooks.DrawSeirikenPrev(n);
    else
        mdlSeiriken::DrawSeirikenPrev(n, m_values.seirikenInfo, *picSeirikenPrev, Combo1, TicketDate,
                                      m_route);

    platform::clock().yield(platform::yieldpoint::DispData);

    // Entry 1 never shows the prefix; later entries show it as the option says.
    const int prefixMode = fare::FareLogic(m_route, m_values).prefixMode();
    if (n < 2)
        SavedTsugiwaMode = static_cast<qint16>(prefixMode);
    m_panel.showStopName(stop.StopName, prefixMode, n < 2);
}

void frmCtl::StepStop(int index)
{
    platform::Operation operation;
    if (index == StepBack) {
        if (m_route.CurrentIndex <= 0)
            return;
        m_route.CurrentIndex = static_cast<qint16>(m_route.CurrentIndex - 1);
    } else {
        if (m_route.CurrentIndex >= m_route.StopCount - 1 || m_route.CurrentIndex >= route::kMaxStops - 1)
            return;
        m_route.CurrentIndex = static_cast<qint16>(m_route.CurrentIndex + 1);
    }

    const fare::StepSound sound = fare::FareLogic(m_route, m_values).stepSound();
    if (sound.play)
        m_sound.SndPlayFile(sound.path, kChannelS2, sound.wait, 0);

    DispData(m_route.CurrentIndex + 1);
}

void frmCtl::DisplayClear()
{
    // The display and the enabled states change together; a second press waits for this one.
    platform::Operation operation;
    const bool cleared = Check1->isChecked();
    if (cleared) {
        m_panel.blank();
        for (QWidget *w :
             {static_cast<QWidget *>(Frame1[PickerLists]), static_cast<QWidget *>(Frame1[PickerKeypad]),
              static_cast<QWidget *>(Command2[StepBack]), static_cast<QWidget *>(Command2[StepForward]),
              static_cast<QWidget *>(grpM_Tape), static_cast<QWidget *>(Frame6)})
            w->setEnabled(false);
        return;
    }

    for (QWidget *w :
         {static_cast<QWidget *>(Frame1[PickerLists]), static_cast<QWidget *>(Frame1[PickerKeypad]),
          static_cast<QWidget *>(Command2[StepBack]), static_cast<QWidget *>(Command2[StepForward]),
          static_cast<QWidget *>(Frame6)})
        w->setEnabled(true);
    m_panel.resumeClock();
    grpM_Tape->setEnabled(m_tape.SpeechAvailable());
    DispData(m_route.CurrentIndex + 1);
}

// ---------------------------------------------------------------- backlight, scrolling, dialogs

void frmCtl::Option4_Click(int index)
{
    if (index < 0 || index > 2)
        return;
    m_panel.applyBacklight(m_values.panelInfo, index);
}

// ON2 is what remains when neither of the others is checked. This relies on the auto-exclusive
// buttons keeping one of the three selected.
int frmCtl::selectedBacklight() const
{
    if (Option4[BacklightOff]->isChecked())
        return BacklightOff;
    if (Option4[BacklightOn1]->isChecked())
        return BacklightOn1;
    return BacklightOn2;
}

// The bar holds the negated value, because a slider's range has to rise from its minimum to its
// maximum: a speed of 2000 is -2000 at the left end and 1 is -1 at the right. Use this pair of
// methods instead of the bar's own value().
int frmCtl::HScrollValue(int index) const
{
    return -HScroll1[index]->value();
}

void frmCtl::setHScrollValue(int index, int value)
{
    HScroll1[index]->setValue(-value);
}

void frmCtl::HScroll1_Change(int index)
{
    Label1[index]->setText(QString::number(HScrollValue(index)));
    m_panel.setScroll(HScrollValue(ScrollSpeed), HScrollValue(ScrollWait));
}

void frmCtl::Command4_Click()
{
    m_panel.setEnabled(false);
    setEnabled(false);
    // The dialog is this window's transient, so the window manager keeps it over its owner and
    // with it: a dialog minimised anyway comes back when its owner is activated. A QWidget
    // parent would do the same but would disable the dialog together with its owner.
    frmOption &options = m_optionsDialog();
    options.winId();
    if (QWindow *dialog = options.windowHandle(); dialog != nullptr && windowHandle() != nullptr)
        dialog->setTransientParent(windowHandle());
    // A click on either window brings a minimised dialog back.
    const platform::MinimisedModalReturn bringBack(&options, {this, &m_panel});
    // The dialog shows the options when it opens and applies them at its "OK".
    options.exec();
    m_panel.setEnabled(true);
    setEnabled(true);
    // Both names as one operation, so that no click runs between them.
    platform::Operation operation;
    m_panel.showName(QString());
    const int entry = m_route.CurrentIndex + 1;
    if (entry >= 1 && entry <= route::kMaxStops)
        m_panel.showName(m_route.table[entry].StopName);
}

QString frmCtl::versionText() const
{
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("機種：") + platform::programBaseName() + crlf + QStringLiteral("バージョン：") +
           QString::number(MIRATOS_VERSION_MAJOR) + QLatin1Char('.') +
           QString::number(MIRATOS_VERSION_MINOR) + QLatin1Char('.') +
           QString::number(MIRATOS_VERSION_PATCH) + QStringLiteral("  ServiceRelease 1") + crlf + crlf +
           QStringLiteral("販売元：ミラトス プロジェクト") + crlf +
           QStringLiteral("開発元：ミラトス プロジェクトの有志") + crlf;
}

void frmCtl::Command8_Click()
{
    m_panel.setEnabled(false);
    Call_dlg110(this, versionText());
    m_panel.setEnabled(true);
}

void frmCtl::applyPreviewWidth(bool open)
{
    // The window's outer width in twips; the client area is that less the fixed dialog border.
    constexpr int kBorder = 6;
    const int outerTwips = open ? 9000 : 5385;
    // Opening moves the window left as far as the preview needs to stay on screen; closing
    // brings it back.
    platform::setFixedSizeOnScreen(this, QSize(platform::twipsToPixels(outerTwips) - kBorder, kHeight));
    // The company list lies beyond the closed window's edge: Tab reaches it only while it shows.
    Combo1->setFocusPolicy(open ? Qt::WheelFocus : Qt::NoFocus);
    if (!open && focusWidget() == Combo1)
        Combo1->clearFocus();
}

// Connected to toggled, so it also runs when SetCtrlDataInfo checks the button, and a stored open
// preview widens the window just as a click does.
void frmCtl::Check4_Click()
{
    const bool open = Check4->isChecked();
    applyPreviewWidth(open);
    Check4->setText(open ? QStringLiteral("<<") : QStringLiteral(">>"));
    Check4->setAccessibleName(Check4->text());
    Check4->setToolTip(open ? QStringLiteral("整理券プレビューを隠します")
                            : QStringLiteral("整理券プレビューを開きます"));
}

// ---------------------------------------------------------------- settings record

void frmCtl::GetCtrlDataInfo()
{
    CtrlDataInfo &info = m_values.ctrlDataInfo;
    info.CtlLeft = static_cast<qint32>(platform::pixelsToTwips(frameGeometry().left()));
    info.CtlTop = static_cast<qint32>(platform::pixelsToTwips(frameGeometry().top()));
    info.ScrollSpeedValue = HScrollValue(ScrollSpeed);
    info.ScrollWaitValue = HScrollValue(ScrollWait);
    info.EntryPanel = PickerMode;
    info.PreviewOpen = Check4->isChecked() ? 1 : 0;
    info.NightFare = optionsdialog::checkValue(Check2);
}

namespace {

// A stored scroll value as the bar takes it: 16-bit, and within the bar's range.
int scrollValueFor(const ScrollRange &range, qint32 stored)
{
    if (stored < -32768 || stored > 32767)
        throw platform::Failure(platform::Overflow);
    if (stored > range.left || stored < range.right)
        throw platform::Failure(platform::IndexOutOfRange);
    return stored;
}

} // namespace

void frmCtl::SetCtrlDataInfo()
{
    // Applied in the record's order; a value a control cannot take fails there, leaving the
    // earlier ones applied.
    const CtrlDataInfo &info = m_values.ctrlDataInfo;
    // The frame's corner, as GetCtrlDataInfo stored it, brought onto a screen when it lies off;
    // the demo's settings leave the place the start gave it.
    if (!platform::isUnplaced(info.CtlLeft, info.CtlTop))
        platform::restoreFrameTo(
            this, QPoint(platform::twipsToPixels(info.CtlLeft), platform::twipsToPixels(info.CtlTop)));
    setHScrollValue(ScrollSpeed, scrollValueFor(kScrollSpeedRange, info.ScrollSpeedValue));
    setHScrollValue(ScrollWait, scrollValueFor(kScrollWaitRange, info.ScrollWaitValue));
    PickerMode = info.EntryPanel;
    if (info.PreviewOpen < 0 || info.PreviewOpen > 2)
        throw platform::Failure(platform::IndexOutOfRange);
    Check4->setChecked(info.PreviewOpen == 1);
    optionsdialog::setCheckValue(Check2, info.NightFare);
    if (PickerMode < 0 || PickerMode > 1)
        throw platform::Failure(platform::IndexOutOfRange);
    Frame1_DblClick(PickerMode);
}
