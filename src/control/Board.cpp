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
#include "platform/GroupBoxFrames.h"
#include "platform/ModalInput.h"
#include "platform/Time.h"
#include "platform/WindowPlace.h"
#include "preview/mdlSeiriken.h"
#include "optionsdialog/frmOption.h"
#include "sound/mdlSndAPI.h"
#include "speech/mdlM_Tape.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

namespace {

// Holds a window's first paint until another window has been exposed (or kMaxHoldMs when that
// never happens: a window manager that keeps it unmapped): the held window's first expose is set
// aside and delivered again behind the other's.
class ExposeHold : public QObject {
public:
    static constexpr int kMaxHoldMs = 250;

    ExposeHold(QWindow *held, QWindow *awaited)
        : QObject(held)
        , m_held(held)
        , m_awaited(awaited)
    {
        m_held->installEventFilter(this);
        if (m_awaited)
            m_awaited->installEventFilter(this);
        QTimer::singleShot(kMaxHoldMs, this, [this] { release(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Expose || !static_cast<QWindow *>(watched)->isExposed())
            return false;
        if (watched == m_held) {
            m_setAside = true;
            return true;
        }
        // Before the awaited window's expose is handled: the held one's is posted behind it.
        release();
        return false;
    }

private:
    void release()
    {
        if (m_released)
            return;
        m_released = true;
        m_held->removeEventFilter(this);
        if (m_awaited)
            m_awaited->removeEventFilter(this);
        if (m_setAside)
            QCoreApplication::postEvent(m_held, new QExposeEvent(QRect(QPoint(), m_held->size())));
        deleteLater();
    }

    QWindow *m_held;
    QPointer<QWindow> m_awaited;
    bool m_setAside = false;
    bool m_released = false;
};

} // namespace

void Board::prepareApplication(QApplication &app)
{
    // The program ends only through the control panel's close.
    app.setQuitOnLastWindowClosed(false);
    platform::installFontSubstitutions();
    platform::installModalInput();
    platform::installGroupBoxFrames();

    // Qt's own Japanese texts, so that standard dialogs say "はい", "いいえ", "キャンセル".
    auto *translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

Board::Board()
    : Board(std::make_unique<mdlSndAPI>())
{
}

Board::Board(sound::Mixer &mixer)
    : Board(std::make_unique<mdlSndAPI>(mixer))
{
}

Board::Board(std::unique_ptr<mdlSndAPI> sound)
    : m_sound(std::move(sound))
    , m_tape(std::make_unique<mdlM_Tape>(*m_sound))
    , m_panel(std::make_unique<Form1>())
    , m_control(std::make_unique<frmCtl>(
          *m_panel, [this]() -> frmOption & { return optionsDialog(); }, m_values, *m_sound, *m_tape,
          m_route))
{
    LoadSettings = mdlIniIoEx::LoadSettings;
    m_panel->setControlPanel(m_control.get());
    wireOptions();
    m_keyMap = std::make_unique<KeyMap>(*m_control, *m_panel);
}

Board::~Board() = default;

void Board::start()
{
    m_panel->clearFares();
    // The fixed ticket date starts as the day the board starts, until a load or the user replaces it.
    m_values.seirikenInfo.FixedDate = platform::clock().now().toString(QStringLiteral("yyyy/MM/dd"));
    mdlModelPanel::SetPanelDefaults(*m_panel);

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
    // The display panel is painted first: the control panel, the longer one to paint, paints
    // once the panel's window has been exposed (no event has been handled since both were shown).
    new ExposeHold(m_control->windowHandle(), m_panel->windowHandle());
}

void Board::wireOptions()
{
    frmCtl *control = m_control.get();
    // The announcement group, its file loading and the speech engine's life.
    tapewiring::install(*control, m_values, *m_tape);
    control->hooks.SaveSettings = [this] { mdlIniIoEx::SaveSettings(*this); };
}

frmOption &Board::optionsDialog()
{
    if (!m_options)
        buildOptionsDialog();
    return *m_options;
}

void Board::buildOptionsDialog()
{
    m_options = std::make_unique<frmOption>(m_values);
    frmCtl *control = m_control.get();
    Form1 *panel = m_panel.get();
    const Options *values = &m_values;
    m_options->onSetProp = [panel, values, control] { SetProp(*panel, *values, *control); };
    // The plug-in picker: capability list, notes, preview size and the company list, which the
    // picker empties first.
    previewwiring::install(*m_options, *control->picSeirikenPrev, control->Combo1);
    // What the load did before the dialog was there.
    if (!m_reloadedPlugin.isEmpty())
        mdlSeiriken::ShowPlgInfo(m_reloadedPlugin, {m_options->List1, m_options->txtPlginComment});
    if (m_loadedTextsNoted)
        m_options->noteLoadedTexts();
}

void Board::reloadPlugin(const QString &path)
{
    if (m_options) {
        m_options->SetPlgin(path);
        return;
    }
    if (mdlSeiriken::SetPlgin(path, {}, *m_control->picSeirikenPrev, m_control->Combo1))
        m_reloadedPlugin = path;
}

void Board::noteLoadedTexts()
{
    if (m_options) {
        // The dialog shows what was taken; its controls follow the value, never the other way.
        m_options->loadValue();
        m_options->noteLoadedTexts();
    } else {
        m_loadedTextsNoted = true;
    }
}
