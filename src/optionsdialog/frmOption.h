#pragma once

#include "optionsdialog/OptionWidgets.h"
#include "settingsfile/Fields.h"
#include "settingsfile/Records.h"
#include "widgets/M_Degit.h"

// The control types are included for code that works on the dialog's controls.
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
#include <memory>
#include <utility>
#include <vector>

class QStackedWidget;

// The options dialog "オプション": the editor of an Options value (blocks 1-6), which the board
// owns and every other window reads. The value is copied into the controls when the dialog is
// shown and out of them at "OK", which then pushes it to the display panel (onSetProp). The
// dialog pairs each field of the field tables (settingsfile/Fields.h) with its control by the
// field's name (control()). The dialog is created hidden once and only hidden again by "OK".
//
// Control arrays are indexed as their names say; an index the dialog does not use holds nullptr
// (txtSelectSound[2], cmdSelectSound[2], Label1[6], Label1[8], Label4[0], Label5[0]).
//
// Work that belongs to windows above this library is reached through hooks, installed by whoever
// creates the dialog. An unset hook does nothing (SetPlgin then reports failure).
class frmOption : public QDialog {
    Q_OBJECT
public:
    // Edits value, which must outlive the dialog. The controls start as the value holds them.
    explicit frmOption(Options &value, QWidget *parent = nullptr);
    // A dialog standing alone edits a value of its own, whose fixed ticket date is the day the
    // dialog is made.
    explicit frmOption(QWidget *parent = nullptr);
    ~frmOption() override;

    // The value the dialog edits.
    Options &value() const { return *m_value; }

    // Pushes the dialog's values into the display panel: label visibility, numbering style,
    // label colour of the current backlight, cell and clock colours, stop-name options, and the
    // backlight re-apply. Run by "OK" (before the dialog hides) and by SetProp().
    std::function<void()> onSetProp;
    // Loads the ticket plug-in at the given non-empty path into the capability list and notes it
    // is handed (this dialog's List1 and txtPlginComment), the control panel's preview size and
    // company list. Returns success.
    std::function<bool(const QString &path, QListWidget *capabilities, QPlainTextEdit *notes)> onSetPlgin;
    // Empties the control panel's company list; the plug-in picker runs it before loading the
    // chosen file.
    std::function<void()> onClearCompanyList;

    // Folder picker; empty when cancelled.
    QString GetPathString();
    // Colour chooser for one colour button; its colour changes only when a colour was chosen.
    void GetBtnColor(optionsdialog::ColorButton *button);
    // Runs onSetProp.
    void SetProp();
    // Copies the controls into blocks 1-6 of into.
    void GetOptionInfo(Options &into) const;
    // Copies the edited value into the controls, firing their reactions; a field a control cannot
    // hold leaves that control as it was. Runs when the dialog is shown.
    void loadValue();
    // After a load: the stored texts outside code page 932 as they stand now are the ones the
    // user was told about, so "OK" warns only about new ones.
    void noteLoadedTexts();
    // The control that holds a stored option of blocks 1-6; nullptr for any other field.
    QWidget *control(const settingsfields::Field &f) const;
    // Loads a plug-in (onSetPlgin); an empty path fails at once.
    bool SetPlgin(const QString &path);
    // Fills Combo2 with the twelve ticket-numbering styles and selects the first.
    void AddComboItem();

    // Page selector and pages.
    std::array<optionsdialog::OptionPushButton *, 6> Option1{};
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
    std::array<optionsdialog::ColorButton *, 3> Command5{};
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
    std::array<optionsdialog::ColorButton *, 3> Command8{};
    M_Degit *M_Degit1 = nullptr;
    std::array<QCheckBox *, 5> Check3{};
    std::array<QComboBox *, 5> Combo4{};
    QLabel *Label7 = nullptr;

    // Page 3: stop-name display.
    QGroupBox *Frame11 = nullptr;
    std::array<QLabel *, 3> Label8{};
    std::array<optionsdialog::ColorButton *, 3> Command9{};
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
    std::array<optionsdialog::OptionPushButton *, 2> Option5{};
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

protected:
    void showEvent(QShowEvent *event) override;

private:
    void bindControls();
    void buildPage0();
    void buildPage1();
    void buildPage2();
    void buildPage3();
    void buildPage4();
    void buildPage5();
    void load();
    void linkLabels();
    void connectReactions();

    // One line for each stored text of options holding a character code page 932 cannot represent.
    static QStringList textsOutsideCp932(const Options &options);
    void okClicked();
    void pickFolder(int k);
    void openFolder(int k);
    void pickSound(int k);
    void pickPanel(int k);
    void pickPlugin();
    void forgetPlugin();
    void pickDate();
    void chooseColor(optionsdialog::ColorButton *button);
    void updateSampleCell();

    std::unique_ptr<Options> m_ownValue;
    Options *m_value = nullptr;
    // The stored options' controls, by field name.
    std::vector<std::pair<const char *, QWidget *>> m_controls;
    // Where the folder picker of GetPathString opens while a folder button runs it.
    QString m_pickerStart;
    // The lines of the last warning about texts outside code page 932.
    QStringList m_warnedTexts;
    QStackedWidget *m_pages = nullptr;
    QStackedWidget *m_soundPages = nullptr;
};
