#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <optional>

class QAbstractButton;
class QKeyEvent;
class QWidget;
class Form1;
class frmCtl;

// The board's keyboard operation: each key of the map presses one control of the control panel,
// whichever of the two windows has the focus and whichever control in it has the focus.
namespace keymap {

// What a key presses.
enum class Control {
    KeypadKey,    // CommandButton1(index): digits 0..9, 10 系統, 11 区間
    Reset,        // "リセット" of the picker in front
    Step,         // Command2(index): 0 データ戻し, 1 データ送り
    DisplayClear, // Check1 "表示消去"
    NightFare,    // Check2 "深夜料金"
    Backlight,    // Option4(index): 0 OFF, 1 ON1, 2 ON2
    TapeBack,     // "戻し"
    TapeNext,     // "送り"
    TapeStop,     // "■"
};

struct Action {
    Control control;
    int index = 0;
    friend bool operator==(const Action &, const Action &) = default;
};

struct Binding {
    int key; // Qt::Key
    Action action;
    // The key as the README and the tool tips name it.
    const char *name;
};

// The whole map, in the order the tool tips list the keys of one control.
const QList<Binding> &bindings();

// The action of a key pressed with these modifiers, none when the key is not the board's. Keys
// held with Ctrl, Alt or Meta are never the board's, and neither is Shift+Space: that one is left
// to the focused button, so that the buttons without a key of their own can still be pressed
// from the keyboard. The numeric keypad's keys count as the main keyboard's.
std::optional<Action> actionFor(int key, Qt::KeyboardModifiers modifiers);

// The tool tip of a control with these keys: "キー：→ または Space".
QString toolTipFor(const QStringList &keyNames);

} // namespace keymap

// Watches the key events of the control panel and the display panel and turns the keys of the
// map into clicks of the control panel's controls, through the same handlers as a mouse click:
// a disabled control (or one behind the other route picker) is not pressed, and a key arriving
// while an operation runs is held back with the rest of the input and pressed afterwards. The
// keys of the map never reach the focused control (Space and Enter press the board's controls,
// not the focused button). Auto-repeated presses are swallowed: holding a key presses once.
// Gives every control with a key a tool tip naming it.
class KeyMap : public QObject {
    Q_OBJECT
public:
    KeyMap(frmCtl &control, Form1 &panel);
    ~KeyMap() override;
    KeyMap(const KeyMap &) = delete;
    KeyMap &operator=(const KeyMap &) = delete;

    // The control an action presses now; nullptr when there is none (the keypad's keys while the
    // list picker is in front).
    QAbstractButton *target(const keymap::Action &action) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isBoardWindow(const QObject *watched) const;
    bool keyPress(QKeyEvent *event);
    void setToolTips();

    QPointer<frmCtl> m_control;
    QPointer<Form1> m_panel;
    // Keys whose press the map took, so that their release is taken too, and only theirs.
    QSet<int> m_taken;
};
