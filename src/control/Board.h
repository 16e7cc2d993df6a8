#pragma once

#include "route/RouteData.h"
#include "settingsfile/Records.h"

#include <functional>
#include <memory>

class QApplication;
class Form1;
class KeyMap;
class frmCtl;
class frmOption;
class mdlM_Tape;
class mdlSndAPI;
namespace sound {
class Mixer;
}

// The three windows of the board and their start-up: the display panel, the options dialog
// (hidden except while the operator edits options) and the control panel; and the state they
// share: the options, which the dialog edits and the windows read, the sound channels with the
// audio output behind them, and the route's announcements with the speech engine.
class Board {
public:
    Board();
    // A board whose sound channels drive a mixer the caller owns and pulls (a renderer); no audio
    // device is opened.
    explicit Board(sound::Mixer &mixer);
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
    // The options dialog, the editor of optionValues().
    frmOption &optionsDialog() const { return *m_options; }
    // Every option and the windows' stored state, in the settings file's forms.
    Options &optionValues() { return m_values; }
    frmCtl &control() const { return *m_control; }
    mdlSndAPI &sound() const { return *m_sound; }
    mdlM_Tape &tape() const { return *m_tape; }
    // The route in use, read by route setting and shown by the control panel and the preview.
    route::RouteState &route() { return m_route; }
    const route::RouteState &route() const { return m_route; }

    // The last step of the start-up: reading the settings file (mdlIniIoEx::LoadSettings). When
    // emptied, nothing is read and every window keeps its defaults.
    std::function<void(Board &)> LoadSettings;

private:
    void wireOptions();

    // Declared before the windows, so that they outlive them.
    Options m_values;
    std::unique_ptr<mdlSndAPI> m_sound;
    std::unique_ptr<mdlM_Tape> m_tape;
    route::RouteState m_route;
    std::unique_ptr<Form1> m_panel;
    std::unique_ptr<frmOption> m_options;
    std::unique_ptr<frmCtl> m_control;
    // The keyboard operation of both windows; goes before them.
    std::unique_ptr<KeyMap> m_keyMap;
};
