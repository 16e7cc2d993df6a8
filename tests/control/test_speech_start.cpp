// Speech starts at its first use: the start-up loads none of its libraries, the announcement group
// shows at once what a working engine gives it, and the first route setting with announcements,
// a press or the voice dialog makes the engine.
#include "BoardFixture.h"

#include "panel/Form1.h"
#include "speech/mdlM_Tape.h"

#include "MiratosLibraries.h"

#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <dlfcn.h>

namespace {

// Whether the process has the library loaded (without loading it).
bool loaded(const char *soname)
{
    void *handle = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

bool exposed(QWidget &window)
{
    return window.windowHandle() && window.windowHandle()->isExposed();
}

// The real engine.
class SpeechStartTest : public BoardTest {};

TEST_F(SpeechStartTest, TheLibrariesLoadOnlyAtTheFirstRouteSetting)
{
    ASSERT_TRUE(QTest::qWaitFor([this] { return exposed(ctl()) && exposed(panel()); }, 5000));
    QTest::qWait(100);
    EXPECT_TRUE(board->tape().SpeechPending());
    EXPECT_FALSE(loaded(MIRATOS_SONAME_ESPEAKNG));
    EXPECT_FALSE(loaded(MIRATOS_SONAME_MECAB));
    // What the painted windows show is what the engine gives.
    EXPECT_TRUE(ctl().grpM_Tape->isEnabled());
    EXPECT_EQ(ctl().grpM_Tape->title(), QStringLiteral("音合使用可"));

    const QString demo = QStringLiteral(MIRATOS_BINARY_DIR "/demo");
    options().Text2[0]->setText(demo);
    options().Text2[1]->setText(demo);
    takeOptions();
    setRouteOnKeypad(QStringLiteral("1"), QStringLiteral("1"));
    EXPECT_FALSE(board->tape().SpeechPending());
    EXPECT_TRUE(loaded(MIRATOS_SONAME_ESPEAKNG));
    EXPECT_TRUE(loaded(MIRATOS_SONAME_MECAB));
    EXPECT_TRUE(board->tape().SpeechAvailable());
    EXPECT_TRUE(ctl().grpM_Tape->isEnabled());
    EXPECT_EQ(ctl().grpM_Tape->title(), QStringLiteral("音合使用可"));
}

// A recording engine, or none; the factory notes whether both windows were exposed when asked.
class DeferredEngineTest : public BoardTest {
protected:
    void prepareBoard(Board &b) override
    {
        b.tape().setEngineFactory([this, &b]() -> std::unique_ptr<SpeechEngine> {
            ++made;
            windowsExposedWhenMade = exposed(b.control()) && exposed(b.panel());
            if (!engineAvailable)
                return nullptr;
            return std::make_unique<boardtest::RecordingEngine>(&said);
        });
    }
    void SetUp() override
    {
        BoardTest::SetUp();
        options().Text2[1]->setText(folder);
        takeOptions();
        boardtest::writeRoute(folder, QStringLiteral("1"), boardtest::numberedStops(5));
        QFile f(folder + QStringLiteral("/1tp.csv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("a,0,0\r\nb,0,0\r\n");
    }
    bool buttonsEnabled()
    {
        return ctl().cmdTapeNext->isEnabled() && ctl().cmdTapeBack->isEnabled() &&
               ctl().cmdTapeStop->isEnabled() && ctl().cmdTapeSet->isEnabled();
    }

    bool engineAvailable = true;
    int made = 0;
    bool windowsExposedWhenMade = false;
    QStringList said;
};

TEST_F(DeferredEngineTest, TheEngineIsMadeOnceAtTheFirstRouteSetting)
{
    ASSERT_TRUE(QTest::qWaitFor([this] { return exposed(ctl()) && exposed(panel()); }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(made, 0);
    setRouteOnKeypad(QStringLiteral("1"), QStringLiteral("1"));
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(windowsExposedWhenMade);
    EXPECT_TRUE(buttonsEnabled());
    ctl().cmdTapeNext->click();
    EXPECT_EQ(said, QStringList{QStringLiteral("a")});
    setRouteOnKeypad(QStringLiteral("1"), QStringLiteral("1"));
    EXPECT_EQ(made, 1);
}

TEST_F(DeferredEngineTest, AnEndWithoutARouteMakesNoEngine)
{
    // The end as "はい" runs it, without the settings file and the application's quit.
    ctl().hooks.SaveSettings = nullptr;
    ctl().hooks.EndProgram = nullptr;
    ctl().EndInOrder();
    QTest::qWait(100);
    EXPECT_EQ(made, 0);
}

class DeferredNoEngineTest : public DeferredEngineTest {
protected:
    void SetUp() override
    {
        engineAvailable = false;
        DeferredEngineTest::SetUp();
    }
};

TEST_F(DeferredNoEngineTest, AFailedStartTurnsTheGroupOffOnce)
{
    EXPECT_TRUE(ctl().grpM_Tape->isEnabled());
    setRouteOnKeypad(QStringLiteral("1"), QStringLiteral("1"));
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(ctl().grpM_Tape->isEnabled());
    EXPECT_EQ(ctl().grpM_Tape->title(), QStringLiteral("音合使用不可"));
    EXPECT_EQ(ctl().grpM_Tape->accessibleName(), QStringLiteral("音合使用不可"));
    EXPECT_FALSE(buttonsEnabled());
    setRouteOnKeypad(QStringLiteral("1"), QStringLiteral("1"));
    EXPECT_FALSE(ctl().grpM_Tape->isEnabled());
    EXPECT_EQ(made, 1);
}

} // namespace
