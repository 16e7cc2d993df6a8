#include "tapefile/TapeFile.h"
#include "speech/mdlM_Tape.h"
#include "platform/Cp932.h"
#include "sound/Mixer.h"
#include "sound/mdlSndAPI.h"
#include "TestSupport.h"
#include "platform/Documents.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

// ---- The module with a fake engine and a fake host.

class FakeEngine : public SpeechEngine {
public:
    // The log and the counter live outside the engine because the module owns the engine and may
    // release or replace it while the test still reads them.
    QStringList *said;
    int *stops;
    FakeEngine(QStringList *s, int *st)
        : said(s)
        , stops(st)
    {
    }
    void Speak(const QString &sentence) override { said->append(sentence); }
    void Stop() override { ++*stops; }
    // Reports success for any sentence, so the module never sees a speech failure from this
    // engine.
    qint32 Status() const override { return 0; }
    void ShowVoiceDialog(QWidget *, const QString &) override {}
};

class FakeHost : public mdlM_Tape::Host {
public:
    bool enabled = false;
    QString caption;
    int buttonEnables = 0;
    bool always = false;
    bool wait = false;
    QString sounds[11];
    void setGroupEnabled(bool e) override { enabled = e; }
    void setGroupCaption(const QString &c) override { caption = c; }
    void enableTapeButtons() override { ++buttonEnables; }
    // The options' choice as the control panel's host makes it (fare::announcementSound), over
    // the sound boxes 3 (always) and 4..6 (flags 1..3).
    Sound soundBefore(qint16 flag, bool forward) const override
    {
        if (forward && always)
            return {sounds[3], wait};
        return {flag >= 1 && flag <= 3 ? sounds[3 + flag] : QString(), wait};
    }
    QWidget *dialogOwner() const override { return nullptr; }
};

class TapeModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = testsupport::tempFolder() + QLatin1Char('/');
        // Empty files are enough, as the tests read the commands and not the audio. Each file
        // carries its index in its name, so the log shows which sound was chosen.
        for (int i = 3; i <= 6; ++i) {
            host.sounds[i] = dir + QStringLiteral("s%1.wav").arg(i);
            QFile f(host.sounds[i]);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // The host and the factory come first because InitSpeech asks the factory for an engine
        // and reports the outcome to the host.
        tape.setHost(&host);
        tape.setEngineFactory([this] { return std::make_unique<FakeEngine>(&said, &stops); });
        tape.InitSpeech();
    }
    // Replaces the whole content, encoded as CP932 like the parser cases above.
    void write(const QString &name, const QString &text)
    {
        QFile f(dir + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(platform::toCp932(text));
    }
    // File names of the pre-announcement sounds opened, in order.
    QStringList playedFiles() const
    {
        QStringList out;
        // The first section call takes what stands between the first pair of quotes, the second
        // what follows the last slash. A command starting with open "/tmp/x/s4.wav" therefore
        // yields s4.wav.
        for (const QString &c : audio.commandLog()) {
            if (c.startsWith(QStringLiteral("open ")))
                out << c.section(QLatin1Char('"'), 1, 1).section(QLatin1Char('/'), -1);
        }
        return out;
    }
    QString dir;
    FakeHost host;
    QStringList said;
    int stops = 0;
    // The sound channels on a mixer nobody pulls: the tests read the commands sent.
    sound::Mixer mixer{48000};
    // The order of these members matters: the channels refer to the mixer and the module to the
    // channels, so each must be built after, and destroyed before, what it uses. The host and the
    // speech log stand above them for the same reason.
    mdlSndAPI audio{mixer};
    mdlM_Tape tape{audio};
};

TEST_F(TapeModule, InitSpeechEnablesTheGroupWithoutTheButtons)
{
    EXPECT_TRUE(tape.SpeechAvailable());
    EXPECT_TRUE(host.enabled);
    EXPECT_EQ(host.caption, QStringLiteral("音合使用可"));
    // An engine alone does not turn the buttons on; that takes a loaded file.
    EXPECT_EQ(host.buttonEnables, 0);

    // A factory that returns null stands for an engine that cannot be created. Calling InitSpeech
    // again must undo the earlier success, in the flag as well as in the host.
    tape.setEngineFactory([] { return std::unique_ptr<SpeechEngine>(); });
    tape.InitSpeech();
    EXPECT_FALSE(tape.SpeechAvailable());
    EXPECT_FALSE(host.enabled);
    EXPECT_EQ(host.caption, QStringLiteral("音合使用不可"));
}

TEST_F(TapeModule, NextAndBackAtTheBoundsWithStepFlags)
{
    write(QStringLiteral("123tp.csv"), QStringLiteral("一,0,0\r\n二,0,0\r\n三,1,0\r\n"));
    tape.LoadTapeData(dir, QStringLiteral("123"));
    EXPECT_EQ(tape.GetTapeCount(), 3);
    // Index 0 means before the first line. Positions count from 1, so the last of three lines is
    // 3.
    EXPECT_EQ(tape.GetTapeIndex(), 0);
    EXPECT_EQ(host.buttonEnables, 1);

    // "戻し" right after a load goes to line 1 without speaking; "送り" then speaks line 2.
    tape.TapeBack();
    EXPECT_EQ(tape.GetTapeIndex(), 1);
    EXPECT_TRUE(said.isEmpty());
    tape.TapeNext();
    EXPECT_EQ(said, QStringList{QStringLiteral("二")});
    tape.TapeNext();
    tape.TapeNext();
    tape.TapeNext();
    // At the last line further presses say nothing and stay there; its step flag still reads 1.
    EXPECT_EQ(said, QStringList({QStringLiteral("二"), QStringLiteral("三")}));
    qint32 index = tape.GetTapeIndex();
    EXPECT_EQ(index, 3);
    EXPECT_EQ(tape.GetTapeStepFlag(index), 1);
    // Positions on both sides of 1 to 3 read as 0 instead of reaching outside the stored lines.
    qint32 outside = 4;
    EXPECT_EQ(tape.GetTapeStepFlag(outside), 0);
    outside = 0;
    EXPECT_EQ(tape.GetTapeSoundFlag(outside), 0);
}

TEST_F(TapeModule, SoundChoiceForNextAndBack)
{
    write(QStringLiteral("7tp.csv"), QStringLiteral("a,0,1\r\nb,0,2\r\nc,0,3\r\nd,0,4\r\n"));
    // Flags 1, 2 and 3 choose sounds 4, 5 and 6, while flag 4 chooses none, so four presses
    // forward open three files. With the always option each press forward opens sound 3 whatever
    // the flag says. Going back ignores that option.
    struct Case {
        bool always;
        QStringList next; // sounds for "送り" over lines 1..4
        QStringList back; // sounds for "戻し" from line 4 down to 1
    } cases[] = {
        {.always = false, .next = {"s4.wav", "s5.wav", "s6.wav"}, .back = {"s6.wav", "s5.wav", "s4.wav"}},
        {.always = true,
         .next = {"s3.wav", "s3.wav", "s3.wav", "s3.wav"},
         .back = {"s6.wav", "s5.wav", "s4.wav"}},
    };
    for (const auto &c : cases) {
        host.always = c.always;
        tape.LoadTapeData(dir, QStringLiteral("7"));
        // Drops earlier commands, so the log holds just the presses that follow.
        audio.clearCommandLog();
        for (int i = 0; i < 4; ++i)
            tape.TapeNext();
        EXPECT_EQ(playedFiles(), c.next) << c.always;
        // Forward and back use different channels: S3 here, S2 in the loop further down.
        const QStringList channels = audio.commandLog().filter(QStringLiteral("open "));
        for (const QString &open : channels)
            EXPECT_TRUE(open.contains(QStringLiteral("S3"))) << open.toStdString();
        audio.clearCommandLog();
        for (int i = 0; i < 3; ++i)
            tape.TapeBack();
        EXPECT_EQ(playedFiles(), c.back) << c.always;
        for (const QString &open : audio.commandLog().filter(QStringLiteral("open ")))
            EXPECT_TRUE(open.contains(QStringLiteral("S2"))) << open.toStdString();
    }
    EXPECT_EQ(said.size(), 14);
}

TEST_F(TapeModule, FailedLoadsDisableTheGroupAndKeepTheStoredLines)
{
    write(QStringLiteral("1tp.csv"), QStringLiteral("一,0,0\r\n二,0,0\r\n"));
    write(QStringLiteral("2tp.csv"), QStringLiteral("x,0,0\r\ny,0,0\r\nz,0,0\r\n"));
    write(QStringLiteral("3tp.csv"), QString());
    tape.LoadTapeData(dir, QStringLiteral("1"));
    ASSERT_TRUE(host.enabled);

    // A missing file leaves the previous route's announcements.
    tape.LoadTapeData(dir, QStringLiteral("9"));
    EXPECT_FALSE(host.enabled);
    EXPECT_EQ(tape.GetTapeCount(), 2);
    // TapeData counts from 0, unlike the position: value(1) is the second line.
    EXPECT_EQ(tape.TapeData().value(1).Text, QStringLiteral("二"));

    // A second route's file replaces the first completely.
    tape.LoadTapeData(dir, QStringLiteral("2"));
    EXPECT_TRUE(host.enabled);
    EXPECT_EQ(tape.GetTapeCount(), 3);
    EXPECT_EQ(tape.TapeData().value(0).Text, QStringLiteral("x"));

    // An empty file counts no lines and fails.
    tape.LoadTapeData(dir, QStringLiteral("3"));
    EXPECT_FALSE(host.enabled);
    // Unlike the missing file, which left the count at 2, an empty file that was opened replaces
    // it with 0.
    EXPECT_EQ(tape.GetTapeCount(), 0);
    // With no lines a press must do nothing. The list is checked as a whole because no other step
    // in this test speaks.
    tape.TapeNext();
    EXPECT_TRUE(said.isEmpty());
}

// Nothing that is not a regular announcement file of a sane size is read or waited on: the load
// fails like a missing file, keeping the previous route's lines with the buttons off.
TEST_F(TapeModule, NonFilesAndOversizedFilesFailLikeAMissingFile)
{
    write(QStringLiteral("1tp.csv"), QStringLiteral("一,0,0\r\n二,0,0\r\n"));
    struct Case {
        const char *what;
        // Puts the unsuitable entry at the path it is given and returns whether that worked, so a
        // failed setup is not mistaken for a failed load.
        std::function<bool(const QString &)> make;
    } cases[] = {
        {.what = "FIFO",
         .make =
             [](const QString &p) {
                 return testsupport::makeNotADocument(testsupport::NotADocument::Fifo, p);
             }},
        {.what = "socket",
         .make =
             [](const QString &p) {
                 return testsupport::makeNotADocument(testsupport::NotADocument::Socket, p);
             }},
        {.what = "directory",
         .make =
             [](const QString &p) {
                 return testsupport::makeNotADocument(testsupport::NotADocument::Directory, p);
             }},
        {.what = "symlink loop",
         .make =
             [](const QString &p) {
                 return testsupport::makeNotADocument(testsupport::NotADocument::LinkLoop, p);
             }},
        {.what = "/dev/zero",
         .make =
             [](const QString &p) {
                 return testsupport::makeNotADocument(testsupport::NotADocument::DevZero, p);
             }},
        {.what = "over the cap",
         .make =
             [](const QString &p) {
                 // One byte over the limit, so the size alone decides.
                 return testsupport::makeSizedFile(p, platform::caps::kAnnouncementFile + 1);
             }},
    };
    // Each case gets its own route number, from 20 upwards, so no entry has to be removed before
    // the next is made.
    int route = 20;
    for (const Case &c : cases) {
        const QString number = QString::number(route++);
        ASSERT_TRUE(c.make(dir + number + QStringLiteral("tp.csv"))) << c.what;
        // Loading the good route again turns the group back on. Without this the group would still
        // be off from the previous case, and the check after the bad load would prove nothing.
        tape.LoadTapeData(dir, QStringLiteral("1"));
        ASSERT_TRUE(host.enabled);
        // Reading a FIFO without a writer can block and /dev/zero has no end, so the load must
        // finish within five seconds.
        ASSERT_TRUE(testsupport::finishesWithin(5000, [&] { tape.LoadTapeData(dir, number); }))
            << c.what << " blocked the load";
        EXPECT_FALSE(host.enabled) << c.what;
        EXPECT_EQ(tape.GetTapeCount(), 2) << c.what;
        EXPECT_EQ(tape.TapeData().value(1).Text, QStringLiteral("二")) << c.what;
    }
}

TEST_F(TapeModule, QuotedSentenceWithCommasIsSpokenWhole)
{
    // The quotes only mark the bounds of the field; they must not reach the engine.
    write(QStringLiteral("5tp.csv"), QStringLiteral("\"次は、市役所前、です。\",0,0\r\n"));
    tape.LoadTapeData(dir, QStringLiteral("5"));
    tape.TapeNext();
    EXPECT_EQ(said, QStringList{QStringLiteral("次は、市役所前、です。")});
    // Each line is preceded by a stop of whatever was being spoken.
    EXPECT_GE(stops, 1);
}

// Two boards' announcements share nothing: each has its own lines, position, engine, host and
// sound channels, so loading, stepping and releasing one leaves the other as it was.
TEST_F(TapeModule, TwoAnnouncementObjectsAreIndependent)
{
    write(QStringLiteral("1tp.csv"), QStringLiteral("一,0,1\r\n二,1,0\r\n"));
    write(QStringLiteral("2tp.csv"), QStringLiteral("x,0,0\r\ny,0,2\r\nz,1,0\r\n"));
    FakeHost otherHost;
    // Both hosts name the same files, so a sound can be traced to its module only by the log it
    // appears in.
    for (int i = 3; i <= 6; ++i)
        otherHost.sounds[i] = host.sounds[i];
    QStringList otherSaid;
    int otherStops = 0;
    sound::Mixer otherMixer{48000};
    mdlSndAPI otherChannels{otherMixer};
    mdlM_Tape other{otherChannels};
    other.setHost(&otherHost);
    // This factory points to the second set of records, so a sentence sent to the wrong engine
    // would show up in the wrong list.
    other.setEngineFactory([&] { return std::make_unique<FakeEngine>(&otherSaid, &otherStops); });

    // Only the object asked creates an engine and enables its group.
    EXPECT_FALSE(other.SpeechAvailable());
    EXPECT_FALSE(otherHost.enabled);
    other.InitSpeech();
    ASSERT_TRUE(other.SpeechAvailable());

    tape.LoadTapeData(dir, QStringLiteral("1"));
    other.LoadTapeData(dir, QStringLiteral("2"));
    EXPECT_EQ(tape.GetTapeCount(), 2);
    EXPECT_EQ(other.GetTapeCount(), 3);
    EXPECT_EQ(host.buttonEnables, 1);
    EXPECT_EQ(otherHost.buttonEnables, 1);

    tape.TapeNext();
    EXPECT_EQ(tape.GetTapeIndex(), 1);
    EXPECT_EQ(other.GetTapeIndex(), 0);
    EXPECT_EQ(said, QStringList{QStringLiteral("一")});
    EXPECT_TRUE(otherSaid.isEmpty());
    EXPECT_EQ(playedFiles(), QStringList{QStringLiteral("s4.wav")});
    EXPECT_TRUE(otherChannels.commandLog().isEmpty()) << "the sound went to the first board's channels";

    // Three presses speak x, y and z, but only y has a sound flag above 0. That is why the channel
    // log holds a single open command below.
    other.TapeNext();
    other.TapeNext();
    other.TapeNext();
    qint32 index = other.GetTapeIndex();
    EXPECT_EQ(index, 3);
    EXPECT_EQ(other.GetTapeStepFlag(index), 1);
    // The same position is valid in one module and outside the other's two lines, where the flag
    // reads 0.
    EXPECT_EQ(tape.GetTapeStepFlag(index), 0) << "line 3 does not exist in the first board's file";
    EXPECT_EQ(otherSaid, QStringList({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}));
    EXPECT_EQ(said, QStringList{QStringLiteral("一")});
    EXPECT_EQ(otherChannels.commandLog().filter(QStringLiteral("open ")).size(), 1);
    EXPECT_EQ(playedFiles(), QStringList{QStringLiteral("s4.wav")});

    // A failed load and a released engine on one leave the other's lines and engine alone.
    other.LoadTapeData(dir, QStringLiteral("9"));
    EXPECT_FALSE(otherHost.enabled);
    EXPECT_TRUE(host.enabled);
    // Frees the engine but not the lines: z is still there at the end of the test, after both the
    // failed load and the release.
    other.ReleaseSpeech();
    EXPECT_EQ(other.engine(), nullptr);
    ASSERT_NE(tape.engine(), nullptr);
    tape.TapeNext();
    EXPECT_EQ(said, QStringList({QStringLiteral("一"), QStringLiteral("二")}));
    EXPECT_EQ(tape.TapeData().value(1).Text, QStringLiteral("二"));
    EXPECT_EQ(other.TapeData().value(2).Text, QStringLiteral("z"));
}

} // namespace

namespace {

// The bundled announcements must load: one line per stop after the first, each stepping the board.
TEST(DemoTape, LoadsWithAStepForEveryStop)
{
    // The folder is a macro joined to the literal at compile time. The demo file must already be
    // there when the test runs.
    QFile f(QStringLiteral(MIRATOS_BINARY_DIR "/demo/1tp.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const tapefile::ReadResult r = tapefile::read(f.readAll());
    ASSERT_TRUE(r.ok);
    // The parser also accepts fewer records than lines, as when a short line borrows from the
    // next. The demo file must not depend on that.
    ASSERT_EQ(r.lines.size(), r.count);
    int steps = 0;
    // The comparison adds 1 or 0, so a step flag with any other value than 1 is not counted.
    for (const TapeLine &line : r.lines)
        steps += line.StepFlag == 1;
    EXPECT_EQ(steps, 25);
    // Index 3 is the fourth record. at() requires that it exists, and the step count above would
    // not stop the test if the file were too short.
    EXPECT_TRUE(r.lines.at(3).Text.contains(QStringLiteral("市役所、市民ホール")));
}

} // namespace
