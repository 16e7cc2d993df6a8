#include "control/KeyMap.h"

#include "control/ControlIndex.h"
#include "control/frmCtl.h"
#include "panel/Form1.h"
#include "platform/Time.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMap>

namespace keymap {

const QList<Binding> &bindings()
{
    using C = Control;
    static const QList<Binding> table = [] {
        QList<Binding> t;
        for (int d = 0; d <= 9; ++d) {
            static const char *const digitNames[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
            t.append({Qt::Key_0 + d, {C::KeypadKey, d}, digitNames[d]});
        }
        t.append({
            {Qt::Key_R, {C::KeypadKey, ctlindex::KeyKeitou}, "R"},
            {Qt::Key_Slash, {C::KeypadKey, ctlindex::KeyKeitou}, "/"},
            {Qt::Key_S, {C::KeypadKey, ctlindex::KeyKukan}, "S"},
            {Qt::Key_Asterisk, {C::KeypadKey, ctlindex::KeyKukan}, "*"},
            {Qt::Key_Return, {C::Reset}, "Enter"},
            {Qt::Key_Enter, {C::Reset}, "Enter"},
            {Qt::Key_Right, {C::Step, ctlindex::StepForward}, "→"},
            {Qt::Key_Space, {C::Step, ctlindex::StepForward}, "Space"},
            {Qt::Key_Left, {C::Step, ctlindex::StepBack}, "←"},
            {Qt::Key_C, {C::DisplayClear}, "C"},
            {Qt::Key_Delete, {C::DisplayClear}, "Delete"},
            {Qt::Key_N, {C::NightFare}, "N"},
            {Qt::Key_F5, {C::Backlight, BacklightOff}, "F5"},
            {Qt::Key_F6, {C::Backlight, BacklightOn1}, "F6"},
            {Qt::Key_F7, {C::Backlight, BacklightOn2}, "F7"},
            {Qt::Key_A, {C::TapeNext}, "A"},
            {Qt::Key_Z, {C::TapeBack}, "Z"},
            {Qt::Key_Escape, {C::TapeStop}, "Esc"},
        });
        return t;
    }();
    return table;
}

std::optional<Action> actionFor(int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    if (key == Qt::Key_Space && (modifiers & Qt::ShiftModifier))
        return std::nullopt;
    for (const Binding &b : bindings()) {
        if (b.key == key)
            return b.action;
    }
    return std::nullopt;
}

QString toolTipFor(const QStringList &keyNames)
{
    return QStringLiteral("キー：") + keyNames.join(QStringLiteral(" または "));
}

} // namespace keymap

KeyMap::KeyMap(frmCtl &control, Form1 &panel)
    : m_control(&control)
    , m_panel(&panel)
{
    // On the application, so that the keys are seen before the focused control takes them. The
    // input hold of running operations is an application filter as well; while an operation runs
    // this one lets every key pass, so the hold keeps it back whichever of the two sees it first.
    qApp->installEventFilter(this);
    setToolTips();
    // The list picker's "リセット" is made when the lists first come to the front.
    connect(&control, &frmCtl::listPickerBuilt, this, &KeyMap::setToolTips);
}

KeyMap::~KeyMap()
{
    if (qApp != nullptr)
        qApp->removeEventFilter(this);
}

QAbstractButton *KeyMap::target(const keymap::Action &action) const
{
    if (m_control == nullptr)
        return nullptr;
    frmCtl &c = *m_control;
    // The keypad's keys are reachable only with the keypad in front, as for the mouse; the lists
    // in front have a "リセット" of their own.
    const bool keypadInFront = c.PickerMode == ctlindex::PickerLists;
    const auto at = [](auto &array, int index) -> QAbstractButton * {
        return index >= 0 && index < static_cast<int>(array.size()) ? array[static_cast<std::size_t>(index)]
                                                                    : nullptr;
    };
    using C = keymap::Control;
    switch (action.control) {
    case C::KeypadKey: return keypadInFront ? at(c.CommandButton1, action.index) : nullptr;
    case C::Reset: return c.Command1[keypadInFront ? ctlindex::PickerKeypad : ctlindex::PickerLists];
    case C::Step: return at(c.Command2, action.index);
    case C::DisplayClear: return c.Check1;
    case C::NightFare: return c.Check2;
    case C::Backlight: return at(c.Option4, action.index);
    case C::TapeBack: return c.cmdTapeBack;
    case C::TapeNext: return c.cmdTapeNext;
    case C::TapeStop: return c.cmdTapeStop;
    }
    return nullptr;
}

bool KeyMap::isBoardWindow(const QObject *watched) const
{
    if (!watched->isWidgetType())
        return false;
    const QWidget *window = static_cast<const QWidget *>(watched)->window();
    return window != nullptr && (window == m_control.data() || window == m_panel.data());
}

bool KeyMap::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    // Input reaching the board in the middle of an operation waits for its end (platform::Operation).
    if (platform::operationRunning() || !isBoardWindow(watched))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (type == QEvent::KeyPress)
        return keyPress(key);
    if (!m_taken.contains(key->key()))
        return false;
    if (!key->isAutoRepeat())
        m_taken.remove(key->key());
    return true;
}

bool KeyMap::keyPress(QKeyEvent *event)
{
    const std::optional<keymap::Action> action = keymap::actionFor(event->key(), event->modifiers());
    if (!action) {
        // This press goes to the focused control, and so does its release.
        m_taken.remove(event->key());
        return false;
    }
    m_taken.insert(event->key());
    if (event->isAutoRepeat())
        return true;
    // The click is the mouse's: it does nothing on a disabled control (or in a disabled window).
    QAbstractButton *button = target(*action);
    if (button != nullptr && button->isVisible() && button->window()->isEnabled())
        button->click();
    return true;
}

void KeyMap::setToolTips()
{
    QMap<QAbstractButton *, QStringList> names;
    QList<QAbstractButton *> order;
    const auto add = [&](QAbstractButton *button, const char *name) {
        if (button == nullptr)
            return;
        QStringList &list = names[button];
        if (list.isEmpty())
            order.append(button);
        const QString text = QString::fromUtf8(name);
        if (!list.contains(text))
            list.append(text);
    };
    for (const keymap::Binding &b : keymap::bindings()) {
        if (b.action.control == keymap::Control::Reset) {
            // Both pickers' "リセット": the key presses the one in front.
            add(m_control->Command1[ctlindex::PickerLists], b.name);
            add(m_control->Command1[ctlindex::PickerKeypad], b.name);
        } else if (b.action.control == keymap::Control::KeypadKey) {
            add(m_control->CommandButton1[static_cast<std::size_t>(b.action.index)], b.name);
        } else {
            add(target(b.action), b.name);
        }
    }
    for (QAbstractButton *button : order)
        button->setToolTip(keymap::toolTipFor(names.value(button)));
}
