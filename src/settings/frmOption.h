#pragma once

#include "settings/OptionWidgets.h"
#include "widgets/M_Degit.h"

// The control types are included, so that readers of the options can use the controls directly.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <utility>
#include <vector>

class QStackedWidget;

// The options dialog "オプション". Its controls are the live store of every user option: other
// windows read them at the moment they need an option, and the settings file copies them through
// GetOptionInfo / SetOptionInfo. The dialog is created hidden once and only hidden again by "OK".
//
// Control arrays are indexed as their names say; an index the dialog does not use holds nullptr
// (txtSelectSound[2], cmdSelectSound[2], Label1[6], Label1[8], Label4[0], Label5[0]).
//
// Work that belongs to windows above this library is reached through hooks, installed by whoever
// creates the dialog. An unset hook does nothing (SetPlgin then reports failure).
class frmOption : public QDialog {
    Q_OBJECT
public:
    explicit frmOption(QWidget *parent = nullptr);
    ~frmOption() override;

    // Pushes the dialog's values into the display panel: label visibility, numbering style,
    // label colour of the current backlight, cell and clock colours, stop-name options, and the
    // backlight re-apply. Run by "OK" (before the dialog hides) and by SetProp().
    std::function<void()> onSetProp;
    // Re-applies the control panel's selected backlight mode (Option4_Click with 0 OFF, 1 ON1,
    // 2 ON2). SetOptionInfo runs it right after the panel-picture paths are restored.
    std::function<void()> onReapplyBacklight;
    // Loads the ticket plug-in at the given non-empty path: capability list List1, notes
    // txtPlginComment, the control panel's preview size and company list. Returns success.
    std::function<bool(const QString &path)> onSetPlgin;
    // Empties the control panel's company list; the plug-in picker runs it before loading the
    // chosen file.
    std::function<void()> onClearCompanyList;

    // Folder picker; empty when cancelled.
    QString GetPathString();
    // Colour chooser for one colour button; its colour changes only when a colour was chosen.
    void GetBtnColor(settings::ColorButton *button);
    // Runs onSetProp.
    void SetProp();
    // Copies the controls into the settings records of blocks 1-6.
    void GetOptionInfo();
    // Copies the settings records of blocks 1-6 into the controls, firing their reactions, with
    // the backlight re-apply after the panel pictures and the plug-in reload at the end.
    // A list index or check state the control cannot hold throws platform::Failure.
    void SetOptionInfo();
    // Loads a plug-in (onSetPlgin); an empty path fails at once.
    bool SetPlgin(const QString &path);
    // Fills Combo2 with the twelve ticket-numbering styles and selects the first.
    void AddComboItem();

    // Page selector and pages.
    std::array<settings::OptionPushButton *, 6> Option1{};
    std::array<QGroupBox *, 6> Frame1{};
    QPushButton *Command4 = nullptr; // "OK"

    // Page 0: data folders.
    std::array<QLabel *, 2> Label3{};
    std::array<QLineEdit *, 2> Text2{};
    std::array<QPushButton *, 2> Command3{};  // folder pickers
    std::array<QPushButton *, 2> Command10{}; // open in the file manager

    // Page 1: ticket-number labels and panel pictures.
    QCheckBox *Check1 = nullptr;
    QGroupBox *Frame3 = nullptr;
    QLabel *Label15 = nullptr;
    std::array<QLabel *, 6> Label4{}; // 1..5
    std::array<settings::ColorButton *, 3> Command5{};
    QComboBox *Combo2 = nullptr;
    QCheckBox *Check2 = nullptr;
    QGroupBox *Frame4 = nullptr;
    std::array<QRadioButton *, 8> Option3{};
    std::array<QGroupBox *, 3> Frame6{};
    std::array<QLineEdit *, 3> txtSelectPanel{};
    std::array<QPushButton *, 3> Command6{};
    QLabel *Label12 = nullptr;        // the yellow strip
    std::array<QLabel *, 2> Label5{}; // 1

    // Page 2: digit cells and information digits.
    std::array<QGroupBox *, 2> Frame5{};
    std::array<QLabel *, 4> Label6{};
    std::array<settings::ColorButton *, 3> Command8{};
    M_Degit *M_Degit1 = nullptr;
    std::array<QCheckBox *, 5> Check3{};
    std::array<QComboBox *, 5> Combo4{};
    QLabel *Label7 = nullptr;

    // Page 3: stop-name display.
    QGroupBox *Frame11 = nullptr;
    std::array<QLabel *, 3> Label8{};
    std::array<settings::ColorButton *, 3> Command9{};
    QLabel *Label9 = nullptr;
    QComboBox *Combo3 = nullptr;
    QCheckBox *Check4 = nullptr;
    QGroupBox *Frame12 = nullptr;
    QLabel *Label17 = nullptr;
    QComboBox *Combo6 = nullptr;
    QLabel *Label16 = nullptr;
    QComboBox *Combo5 = nullptr;
    QCheckBox *Check5 = nullptr;

    // Page 4: sounds.
    std::array<QLabel *, 12> Label1{};
    std::array<QLineEdit *, 11> txtSelectSound{};
    std::array<QPushButton *, 11> cmdSelectSound{};
    std::array<settings::OptionPushButton *, 2> Option5{};
    std::array<QGroupBox *, 2> Frame2{};
    QGroupBox *Frame8 = nullptr;
    QGroupBox *Frame9 = nullptr;
    std::array<QRadioButton *, 2> Option6{};
    std::array<QRadioButton *, 2> Option7{};
    std::array<QRadioButton *, 4> Option2{};
    QComboBox *Combo1 = nullptr;

    // Page 5: ticket preview.
    QCheckBox *chkUseSeiriPrev = nullptr;
    QGroupBox *Frame10 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *txtSeiriPlgDir = nullptr;
    QPushButton *Command1 = nullptr;  // plug-in picker
    QPushButton *Command11 = nullptr; // forget the plug-in
    QLabel *Label11 = nullptr;
    QListWidget *List1 = nullptr;
    QLabel *Label13 = nullptr;
    QPlainTextEdit *txtPlginComment = nullptr;
    QGroupBox *Frame7 = nullptr;
    std::array<QRadioButton *, 3> Option4{};
    QLabel *Label14 = nullptr;
    QLabel *Label10 = nullptr; // the fixed date, "yyyy/mm/dd"
    QPushButton *Command7 = nullptr;

public slots:
    // The dialog has no cancel: Escape and the window manager's close do nothing.
    void reject() override;

private:
    void buildPage0();
    void buildPage1();
    void buildPage2();
    void buildPage3();
    void buildPage4();
    void buildPage5();
    void load();
    void linkLabels();
    void connectReactions();

    // The text boxes whose texts the settings file stores, with a name for the user.
    std::vector<std::pair<const QLineEdit *, QString>> storedTexts() const;
    // One line for each of them holding a character code page 932 cannot represent.
    QStringList textsOutsideCp932() const;
    void okClicked();
    void pickFolder(int k);
    void openFolder(int k);
    void pickSound(int k);
    void pickPanel(int k);
    void pickPlugin();
    void forgetPlugin();
    void pickDate();
    void chooseColor(settings::ColorButton *button);
    void updateSampleCell();

    // Where the folder picker of GetPathString opens while a folder button runs it.
    QString m_pickerStart;
    // The lines of the last warning about texts outside code page 932.
    QStringList m_warnedTexts;
    QStackedWidget *m_pages = nullptr;
    QStackedWidget *m_soundPages = nullptr;
};
