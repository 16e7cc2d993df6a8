#pragma once

#include <functional>
#include <memory>

class QApplication;
class Form1;
class KeyMap;
class frmCtl;
class frmOption;

// The three windows of the board and their start-up: the display panel, the options dialog
// (hidden except while the operator edits options) and the control panel.
class Board {
public:
    Board();
    ~Board();
    Board(const Board &) = delete;
    Board &operator=(const Board &) = delete;

    // Fonts and the Japanese texts of Qt's standard dialogs; call once before any window is built.
    static void prepareApplication(QApplication &app);

    // The display panel's load: clears the fares, sets the panel's defaults (creating the options
    // dialog hidden), shows the control panel in front, puts the panel at the screen's top-left
    // and the control panel at its bottom-right corner, rounds the panel, reads the settings and
    // finally shows the panel.
    void start();

    Form1 &panel() const { return *m_panel; }
    frmOption &options() const { return *m_options; }
    frmCtl &control() const { return *m_control; }

    // The last step of the start-up: reading the settings file (mdlIniIoEx::LoadSettings). When
    // emptied, nothing is read and every window keeps its defaults.
    std::function<void(Board &)> LoadSettings;

private:
    void wireOptions();

    std::unique_ptr<Form1> m_panel;
    std::unique_ptr<frmOption> m_options;
    std::unique_ptr<frmCtl> m_control;
    // The keyboard operation of both windows; goes before them.
    std::unique_ptr<KeyMap> m_keyMap;
};
