#pragma once

#include "route/RouteData.h"
#include "settingsfile/Records.h"

#include <QString>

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
    // Builds both panels (hidden) and wires them; the board is whole from here on. The options
    // dialog is built when it is first asked for.
    Board();
    // A board whose sound channels drive a mixer the caller owns and pulls (a renderer); no audio
    // device is opened.
    explicit Board(sound::Mixer &mixer);
    ~Board();
    Board(const Board &) = delete;
    Board &operator=(const Board &) = delete;

    // Fonts, the group box frames and the Japanese texts of Qt's standard dialogs; call once before
    // any window is built.
    static void prepareApplication(QApplication &app);

    // The display panel's load: clears the fares, sets the panel's pictures, shows the control
    // panel in front, puts the panel at the screen's top-left and the control panel at its
    // bottom-right corner, rounds the panel, reads the settings and finally shows the panel. The
    // panel is painted first, the control panel behind it.
    void start();

    Form1 &panel() const { return *m_panel; }
    // The options dialog, the editor of optionValues(): built at the first call (the first
    // "設定..."), so that nothing at start waits for it.
    frmOption &optionsDialog();
    bool hasOptionsDialog() const { return m_options != nullptr; }
    // Steps of a settings load that concern the dialog, built or not: the ticket plug-in reloaded
    // into the preview (and the dialog's plug-in page), and the stored texts outside code page 932
    // noted as told.
    void reloadPlugin(const QString &path);
    void noteLoadedTexts();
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
    // Both constructors: the windows on these sound channels.
    explicit Board(std::unique_ptr<mdlSndAPI> sound);
    void wireOptions();
    void buildOptionsDialog();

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
    // What a load did that the dialog, built later, shows: the plug-in reloaded, the texts noted.
    QString m_reloadedPlugin;
    bool m_loadedTextsNoted = false;
};
