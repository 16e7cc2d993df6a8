#pragma once

#include "control/Controls.h"
#include "preview/SeirikenPicture.h"
#include "route/RouteData.h"
#include "settingsfile/Records.h"

#include <QRegion>
#include <QString>
#include <QSize>
#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QAction;
class QPushButton;
class QScrollBar;

class Form1;
class frmOption;
class mdlM_Tape;
class mdlSndAPI;

// The control panel "集中操作盤": route setting, stepping, display clear, backlight, scrolling,
// the preview area and the window's life cycle. It builds the widgets, forwards their clicks to
// the fare logic and the route-setting steps, and applies what they return to the display panel
// and the sound. Options are read at the moment of use; the panel opens the options dialog,
// their editor.
class frmCtl : public QWidget {
    Q_OBJECT
public:
    // Client size of the window; the preview switch widens it.
    static constexpr int kWidth = 353;
    static constexpr int kHeight = 173;
    // The part of the preview picture that shows in the widened window: from its place at
    // (361, 26) to the company list below and the window's right edge, with a small margin.
    static constexpr QSize kPreviewArea{220, 118};

    // values: the options the dialog edits; sound: the board's channels, which the panel plays its
    // sounds on; tape: the board's announcements, which route setting loads and whose speech engine
    // the panel's life starts and ends; route: the board's route state, which route setting
    // replaces and stepping moves. All outlive the panel.
    // optionsDialog gives the options dialog, built when first asked for.
    frmCtl(Form1 &panel, std::function<frmOption &()> optionsDialog, Options &values, mdlSndAPI &sound,
           mdlM_Tape &tape, route::RouteState &route, QWidget *parent = nullptr);
    ~frmCtl() override;

    // ---- route pickers
    // The list picker's controls (Label5 .. List3, Command1[0]) are made when it first comes to
    // the front, or by buildListPicker(); until then they are null. Behind the keypad nobody
    // sees or reaches them.
    std::array<PickerFrame *, 2> Frame1{};
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label7 = nullptr;
    std::array<DigitList *, 5> List2{};
    QWidget *Picture1 = nullptr;
    std::array<DigitList *, 3> List3{};
    std::array<WrapButton *, 2> Command1{};
    QLabel *Label9 = nullptr;
    std::array<QLabel *, 3> Label2{};
    std::array<WrapButton *, 12> CommandButton1{};

    // ---- stepping and display clear
    std::array<WrapButton *, 2> Command2{};
    WrapButton *Check1 = nullptr;

    // ---- backlight
    QGroupBox *Frame2 = nullptr;
    std::array<WrapButton *, 3> Option4{};

    // ---- scrolling and late-night fare
    QGroupBox *Frame6 = nullptr;
    std::array<QLabel *, 2> Label3{};
    std::array<QLabel *, 2> Label1{};
    std::array<ReversedScrollBar *, 2> HScroll1{};
    QCheckBox *Check2 = nullptr;

    WrapButton *Command4 = nullptr;
    WrapButton *Command8 = nullptr;

    // ---- preview area
    WrapButton *Check4 = nullptr;
    QLabel *Label4 = nullptr;
    SeirikenPicture *picSeirikenPrev = nullptr;
    QComboBox *Combo1 = nullptr;
    QMenu *MnuHide = nullptr;       // the picture's pop-up menu
    QAction *MnuHideCopy = nullptr; // "コピー(&C)"

    // ---- announcements
    QGroupBox *grpM_Tape = nullptr;
    WrapButton *cmdTapeBack = nullptr;
    WrapButton *cmdTapeNext = nullptr;
    WrapButton *cmdTapeStop = nullptr;
    WrapButton *cmdTapeSet = nullptr;

    // One region per keypad key, made at load and released at close.
    std::array<QRegion, 12> KeyRegion;

    // ---- state
    // True: keypad digits go to the route display; False: to the section display.
    bool KeypadOnRoute = false;
    // The picker frame last sent to the back (0: keypad in front, 1: lists in front).
    qint16 PickerMode = 0;
    // The stop-name display's prefix mode saved while the prefix is suppressed.
    qint16 SavedTsugiwaMode = 0;
    // The ticket date fixed at route setting.
    QString TicketDate;

    // ---- operations
    // Window load: the panel's caption, the rounded keys, the speech engine. Runs once, at the
    // first show, or when called before that.
    void Load();
    bool isLoaded() const { return m_loaded; }

    void RouteSetting(int index);
    void DispData(int n);
    void StepStop(int index);
    // Acts on the new state of Check1.
    void DisplayClear();
    // The backlight switch: panel picture and label colour of mode index (0 OFF, 1 ON1, 2 ON2).
    void Option4_Click(int index);
    // The selected backlight button: 0 if OFF is selected, else 1 if ON1, else 2.
    int selectedBacklight() const;

    void CommandButton1_Click(int index);
    void List2_Click(int index);
    void List3_Click(int index);
    // Sends Frame1(index) to the back, bringing the other picker forward.
    void Frame1_DblClick(int index);
    // Makes the list picker's controls, once; they take the focus only with the lists in front.
    void buildListPicker();
    void HScroll1_Change(int index);
    void Command4_Click();
    void Command8_Click();
    void Check4_Click();

    // The scroll bars' values: speed 2000 at the left .. 1 at the right, wait 3000 .. 0.
    int HScrollValue(int index) const;
    void setHScrollValue(int index, int value);

    // The text of the version box, lines ended by CR LF.
    QString versionText() const;

    // Block 7 of the settings (the options' ctrlDataInfo): the window's position, the scroll
    // values, the picker, the preview switch and the late-night switch.
    void GetCtrlDataInfo();
    // Applies block 7 of the options in its order; then the picker switch with the stored picker.
    // A value a control cannot take throws platform::Failure (6 beyond 16 bits, 9 outside the
    // control's range), with the fields before it applied.
    void SetCtrlDataInfo();

    // ---- call points of the board; empty ones do nothing
    struct Hooks {
        // Draws the ticket preview of stop n in place of mdlSeiriken::DrawSeirikenPrev.
        std::function<void(int)> DrawSeirikenPrev;
        // Writes the settings file at shutdown.
        std::function<void()> SaveSettings;
        // Ends the program; the default quits the application's event loop.
        std::function<void()> EndProgram;
    };
    Hooks hooks;

    // What "はい" on the close question does: the stop name cleared, the sounds faded and closed,
    // the speech released, the settings saved, then EndProgram. A signal asking the program to end
    // comes here too (platform::EndSignals).
    void EndInOrder();

signals:
    // The list picker's controls have been made (buildListPicker).
    void listPickerBuilt();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildPickers();
    void buildControls();
    void buildPreviewArea();
    void buildTapeGroup();
    void applyPreviewWidth(bool open);
    void playS1(const QString &path);

    Form1 &m_panel;
    std::function<frmOption &()> m_optionsDialog;
    Options &m_values;
    mdlSndAPI &m_sound;
    mdlM_Tape &m_tape;
    route::RouteState &m_route;
    bool m_loaded = false;
};
