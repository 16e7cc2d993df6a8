#pragma once

#include "control/Board.h"
#include "control/frmCtl.h"
#include "panel/Form1.h"
#include "platform/MessageBox.h"
#include "platform/Time.h"
#include "optionsdialog/frmOption.h"
#include "speech/SpeechEngine.h"
#include "FakeClock.h"
#include "MessageBoxRecorder.h"

#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <array>
#include <memory>

// One stop of a route file written for a test.
struct TestStop {
    QString name;
    qint16 ticket = 0;
    std::array<qint16, 151> columns{}; // [1..150]
};

// Route files and sound files in a temporary folder.
namespace boardtest {

// Writes <folder>/<number>.hy3 with the given stops; count overrides the stored stop count.
QString writeRoute(const QString &folder, const QString &number, const QList<TestStop> &stops,
                   int count = -1);
// A route of n stops named "停留所1".."停留所n"; stop s has ticket 100 + s and column k = 10 * s + k.
QList<TestStop> numberedStops(int n);
// A silent WAV file, 8 kHz mono, of the given length (10 ms by default); returns its path.
QString writeWav(const QString &folder, const QString &name, int frames = 80);

// A speech engine that only records the sentences it is asked to say.
class RecordingEngine : public SpeechEngine {
public:
    explicit RecordingEngine(QStringList *said)
        : m_said(said)
    {
    }
    void Speak(const QString &sentence) override { m_said->append(sentence); }
    void Stop() override {}
    qint32 Status() const override { return 0; }
    void ShowVoiceDialog(QWidget *, const QString &) override {}

private:
    QStringList *m_said;
};

} // namespace boardtest

// A started board with a fake clock and a message recorder; the route folder is a fresh temporary
// folder.
class BoardTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    frmCtl &ctl() { return board->control(); }
    Form1 &panel() { return board->panel(); }
    frmOption &options() { return board->optionsDialog(); }
    // What the options dialog's "OK" copies: its controls into the board's options. A test that
    // sets options through the dialog's controls takes them so, as "OK" would.
    void takeOptions() { options().GetOptionInfo(board->optionValues()); }
    route::RouteState &routeState() { return board->route(); }

    // Writes the route and sets it on the keypad: "系統" route, "区間" section, "リセット".
    void setRouteOnKeypad(const QString &route, const QString &section);
    void pressKeys(const QString &keys); // digits; 'K' = 系統, 'S' = 区間
    // The text each fare cell 1..23 shows.
    QStringList cellTexts();
    QList<QVariant> cellValues();
    // The sound commands the board sent since the last clear, the "play" ones on a channel and
    // the files opened on it.
    QStringList soundLog() const;
    QStringList playsOn(const QString &channel) const;
    QStringList opensOn(const QString &channel) const;
    void clearSoundLog();

    // Runs between the board's construction and its start: a fixture installs its speech engine
    // here, before the control panel's load creates it.
    virtual void prepareBoard(Board &) {}

    platform::FakeClock clock;
    platform::MessageBoxRecorder messages;
    std::unique_ptr<Board> board;
    QString folder;
};
