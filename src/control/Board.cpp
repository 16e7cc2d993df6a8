#include "control/Board.h"

#include "control/KeyMap.h"
#include "control/PreviewWiring.h"
#include "control/SetProp.h"
#include "control/SettingsIo.h"
#include "control/TapeWiring.h"
#include "control/frmCtl.h"
#include "panel/Form1.h"
#include "panel/mdlModelPanel.h"
#include "platform/Fonts.h"
#include "platform/ModalInput.h"
#include "platform/WindowPlace.h"
#include "settings/frmOption.h"
#include "sound/mdlSndAPI.h"
#include "speech/mdlM_Tape.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>

void Board::prepareApplication(QApplication &app)
{
    // The program ends only through the control panel's close.
    app.setQuitOnLastWindowClosed(false);
    platform::installFontSubstitutions();
    platform::installModalInput();

    // Qt's own Japanese texts, so that standard dialogs say "はい", "いいえ", "キャンセル".
    auto *translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

Board::Board()
    : m_sound(std::make_unique<mdlSndAPI>())
    , m_tape(std::make_unique<mdlM_Tape>(*m_sound))
    , m_panel(std::make_unique<Form1>())
{
    LoadSettings = mdlIniIoEx::LoadSettings;
}

Board::~Board() = default;

void Board::start()
{
    mdlModelPanel::ClearFares(*m_panel);

    m_options = std::make_unique<frmOption>(m_values);
    mdlModelPanel::SetPanelDefaults(*m_panel, m_values.panelInfo);
    m_options->loadValue();

    m_control = std::make_unique<frmCtl>(*m_panel, *m_options, m_values, *m_sound, m_route);
    m_panel->setControlPanel(m_control.get());
    wireOptions();
    m_keyMap = std::make_unique<KeyMap>(*m_control, *m_panel);
    m_control->show();
    m_control->raise();

    m_panel->move(0, 0);

    // The control panel's outer bottom-right corner on the screen's (the whole screen, not the
    // work area).
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        platform::moveFrameBottomRightTo(m_control.get(), screen->geometry().bottomRight());
    }

    m_panel->createRoundRegion();
    m_panel->update();

    if (LoadSettings)
        LoadSettings(*this);

    m_panel->show();
    m_control->raise();
}

void Board::wireOptions()
{
    frmCtl *control = m_control.get();
    Form1 *panel = m_panel.get();
    frmOption *options = m_options.get();
    const Options *values = &m_values;
    options->onSetProp = [panel, values, control] { SetProp(*panel, *values, *control); };
    // The plug-in picker and the reload at start-up: capability list, notes, preview size and the
    // company list, which the picker empties first.
    previewwiring::install(*options, *control->picSeirikenPrev, control->Combo1);
    // The announcement group, its file loading and the speech engine's life.
    tapewiring::install(*control, m_values, *m_tape);
    control->hooks.SaveSettings = [this] { mdlIniIoEx::SaveSettings(*this); };
}
