/*
 * Checks how requests to play a file on a named channel become text commands, and what those
 * commands do to a mixer. The channel tests call mdlSndAPI, then compare its command log with the
 * expected texts and ask the mixer whether the alias is open or playing. The interpreter tests
 * feed the same kind of text straight to a CommandInterpreter on a mixer without an output, which
 * advances only when a test renders from it. The program path and the clock are shared by the
 * whole process, so tests that replace them have to put them back.
 */
#include "SoundTestSupport.h"
#include "TestSupport.h"

#include "platform/Files.h"
#include "platform/Time.h"
#include "sound/AudioOutput.h"
#include "sound/Commands.h"
#include "sound/Mixer.h"
#include "sound/mdlSndAPI.h"
#include "FakeClock.h"

#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace soundtest;

namespace {

// The sample rate of the generated files and of the mixers built here, so 48 frames are one
// millisecond in both.
constexpr int kRate = 48000;

// The program is pretended to be /opt/bus/miratos, so the aliases are "miratosS1" ...
class ChannelTest : public ::testing::Test {
protected:
    void SetUp() override { platform::setProgramPathOverride(QStringLiteral("/opt/bus/miratos")); }
    // The override is global; left in place, it would change the aliases and paths seen by later
    // tests.
    void TearDown() override { platform::setProgramPathOverride(QString()); }
    QString file(const QString &name) const { return m_folder + QLatin1Char('/') + name; }
    // Only 960 frames long, so a play that waits for the end is over quickly.
    QString shortWave(const QString &name) const
    {
        return writeWave(file(name), tone(880, 0.02, kRate, 0.5f), kRate);
    }
    // Five seconds long, so the sound is still playing when a test asks about it right after
    // starting it.
    QString longWave(const QString &name) const
    {
        return writeWave(file(name), tone(440, 5.0, kRate, 0.5f), kRate);
    }

    const QString m_folder = testsupport::tempFolder();
    // The channels under test, on an audio output of their own (SDL's dummy driver in tests).
    mdlSndAPI channels;
};

struct PlayCase {
    // Becomes part of the test's name, which googletest limits to letters, digits and underscores.
    const char *name;
    // The file to create ("" for none), and the path passed (relative to the folder, %none for "").
    const char *create;
    const char *path;
    bool wait;
    // Expected commands; %P is the full path, %A the alias of "S2".
    std::vector<const char *> commands;
};

class PlayFileCommands : public ChannelTest, public ::testing::WithParamInterface<PlayCase> {};

// Picks the content by the end of the name. Names such as tune.midi, or a.wav with a space after
// it, match neither rule and get bytes that are no sound; those cases expect the file not to be
// opened at all.
QString createFile(const QString &path)
{
    if (path.endsWith(QLatin1String(".mid"), Qt::CaseInsensitive))
        return writeBytes(path, midiFile({{72, 0.1}}));
    if (path.right(3).compare(QLatin1String("wav"), Qt::CaseInsensitive) == 0)
        return writeWave(path, tone(880, 0.02, kRate, 0.5f), kRate);
    return writeBytes(path, QByteArray("ID3 not really sound"));
}

TEST_P(PlayFileCommands, SendsExactlyTheseCommands)
{
    const PlayCase &c = GetParam();
    const QString create = QString::fromUtf8(c.create);
    // The marker /dir asks for a folder under the name in path, so something exists there that is
    // not a file.
    if (create == QLatin1String("/dir"))
        QDir(m_folder).mkdir(QString::fromUtf8(c.path));
    else if (!create.isEmpty())
        createFile(file(create));
    // An empty path has to stay empty; joined to the folder it would name the folder itself.
    const QString path = QByteArray(c.path).isEmpty() ? QString() : file(QString::fromUtf8(c.path));

    channels.SndPlayFile(path, QStringLiteral("S2"), c.wait, 0);

    QStringList expected;
    for (const char *command : c.commands)
        expected << QString::fromUtf8(command)
                        .replace(QLatin1String("%P"), path)
                        .replace(QLatin1String("%A"), QLatin1String("miratosS2"));
    EXPECT_EQ(channels.commandLog(), expected);
    // A list with one command is just the close, and an empty list sends nothing, so only longer
    // lists contain an open. A sound that was played to its end with wait still counts as open.
    const bool opened = expected.size() > 1;
    EXPECT_EQ(channels.mixer().isOpen(QStringLiteral("miratosS2")), opened);
}

// Without waiting, the channel is stopped before it is played from the start.
const std::vector<const char *> kWaveNoWait = {"close %A", "open \"%P\" type waveaudio alias %A wait",
                                               "stop %A", "play %A from 0"};
// With waiting there is no stop, and the play command itself carries the word wait.
const std::vector<const char *> kWaveWait = {"close %A", "open \"%P\" type waveaudio alias %A wait",
                                             "play %A from 0 wait"};
const std::vector<const char *> kMidiNoWait = {"close %A", "open \"%P\" type sequencer alias %A wait",
                                               "stop %A", "play %A from 0"};
const std::vector<const char *> kMidiWait = {"close %A", "open \"%P\" type sequencer alias %A wait",
                                             "play %A from 0 wait"};
// For a file that exists but is not opened: the channel's earlier sound is closed all the same.
const std::vector<const char *> kCloseOnly = {"close %A"};
// For a path where no usable file is found: not even a close is sent, so an earlier sound goes on.
const std::vector<const char *> kNothing = {};

// The cases show how the kind of file is decided. The letters wav at the end are enough, in any
// case and even without a dot, while .midi and a trailing space are not accepted. A hidden file is
// treated like a missing one.
INSTANTIATE_TEST_SUITE_P(
    Channel, PlayFileCommands,
    ::testing::Values(
        PlayCase{
            .name = "LowerWav", .create = "a.wav", .path = "a.wav", .wait = false, .commands = kWaveNoWait},
        PlayCase{
            .name = "MixedWav", .create = "a.Wav", .path = "a.Wav", .wait = false, .commands = kWaveNoWait},
        PlayCase{
            .name = "UpperWav", .create = "a.WAV", .path = "a.WAV", .wait = false, .commands = kWaveNoWait},
        PlayCase{
            .name = "WavWaiting", .create = "a.wav", .path = "a.wav", .wait = true, .commands = kWaveWait},
        PlayCase{
            .name = "Mid", .create = "tune.mid", .path = "tune.mid", .wait = false, .commands = kMidiNoWait},
        PlayCase{.name = "MidWaiting",
                 .create = "tune.mid",
                 .path = "tune.mid",
                 .wait = true,
                 .commands = kMidiWait},
        PlayCase{.name = "NoDotBeforeWav",
                 .create = "chimewav",
                 .path = "chimewav",
                 .wait = false,
                 .commands = kWaveNoWait},
        PlayCase{.name = "Midi",
                 .create = "tune.midi",
                 .path = "tune.midi",
                 .wait = false,
                 .commands = kCloseOnly},
        PlayCase{
            .name = "Mp3", .create = "voice.mp3", .path = "voice.mp3", .wait = true, .commands = kCloseOnly},
        PlayCase{.name = "TrailingSpace",
                 .create = "a.wav ",
                 .path = "a.wav ",
                 .wait = false,
                 .commands = kCloseOnly},
        PlayCase{.name = "PathWithSpace",
                 .create = "my chime.wav",
                 .path = "my chime.wav",
                 .wait = false,
                 .commands = kWaveNoWait},
        PlayCase{.name = "PathWithSpaceWaiting",
                 .create = "my chime.wav",
                 .path = "my chime.wav",
                 .wait = true,
                 .commands = kWaveWait},
        // A quote would end the quoted path early: the channel is closed, nothing opened.
        PlayCase{.name = "PathWithQuote",
                 .create = "say\"hi\".wav",
                 .path = "say\"hi\".wav",
                 .wait = false,
                 .commands = kCloseOnly},
        PlayCase{.name = "Missing", .create = "", .path = "missing.wav", .wait = false, .commands = kNothing},
        PlayCase{.name = "MissingWaiting",
                 .create = "",
                 .path = "missing.wav",
                 .wait = true,
                 .commands = kNothing},
        PlayCase{.name = "Empty", .create = "", .path = "", .wait = false, .commands = kNothing},
        PlayCase{
            .name = "Directory", .create = "/dir", .path = "folder.wav", .wait = false, .commands = kNothing},
        PlayCase{.name = "Hidden",
                 .create = ".hidden.wav",
                 .path = ".hidden.wav",
                 .wait = false,
                 .commands = kNothing}),
    [](const auto &p) { return std::string(p.param.name); });

TEST_F(ChannelTest, CloseAllClosesTheFourChannelsInOrder)
{
    channels.SndPlayFile(longWave(QStringLiteral("a.wav")), QStringLiteral("S1"), false, 0);
    channels.SndPlayFile(longWave(QStringLiteral("b.wav")), QStringLiteral("S3"), false, 0);
    // Drops the commands of the two plays, so the log below holds only what SndCloseAll sends.
    channels.clearCommandLog();
    channels.SndCloseAll();
    // The commands go out for all four channels, including S2 and S4, on which nothing was opened.
    EXPECT_EQ(channels.commandLog(),
              QStringList({QStringLiteral("close miratosS1"), QStringLiteral("close miratosS2"),
                           QStringLiteral("close miratosS3"), QStringLiteral("close miratosS4")}));
    EXPECT_FALSE(channels.mixer().isOpen(QStringLiteral("miratosS1")));
    EXPECT_FALSE(channels.mixer().isOpen(QStringLiteral("miratosS3")));
}

// Separates two cases that look alike: a missing file leaves the channel as it is, whatever its
// extension, while an existing file of another kind closes it.
TEST_F(ChannelTest, ChannelsOverlapAndAMissingFileLeavesTheSoundPlaying)
{
    sound::Mixer &mixer = channels.mixer();
    channels.SndPlayFile(longWave(QStringLiteral("a.wav")), QStringLiteral("S3"), false, 0);
    channels.SndPlayFile(longWave(QStringLiteral("b.wav")), QStringLiteral("S2"), false, 0);
    EXPECT_TRUE(mixer.isPlaying(QStringLiteral("miratosS3")));
    EXPECT_TRUE(mixer.isPlaying(QStringLiteral("miratosS2")));

    channels.SndPlayFile(file(QStringLiteral("gone.wav")), QStringLiteral("S3"), false, 0);
    EXPECT_TRUE(mixer.isPlaying(QStringLiteral("miratosS3")));
    channels.SndPlayFile(file(QStringLiteral("other.mp3")), QStringLiteral("S2"), false, 0);
    EXPECT_TRUE(mixer.isPlaying(QStringLiteral("miratosS2"))) << "other.mp3 does not exist";
    // The same extension as before, but now the file exists, and that alone makes the difference.
    channels.SndPlayFile(createFile(file(QStringLiteral("real.mp3"))), QStringLiteral("S2"), false, 0);
    EXPECT_FALSE(mixer.isOpen(QStringLiteral("miratosS2"))) << "an existing .mp3 closes the channel";
    EXPECT_TRUE(mixer.isPlaying(QStringLiteral("miratosS3")));
}

TEST_F(ChannelTest, CorruptFilesSendTheCommandsButPlayNothing)
{
    const QString wave = writeBytes(file(QStringLiteral("bad.wav")), QByteArray(300, 'x'));
    // The length is given explicitly because the text contains zero bytes. The file ends right
    // after the header's length field, before the six bytes it announces.
    const QString midi = writeBytes(file(QStringLiteral("bad.mid")), QByteArray("MThd\0\0\0\6", 8));
    // This play asks to wait although nothing could be opened, so it must return without a sound
    // to wait for.
    channels.SndPlayFile(wave, QStringLiteral("S1"), true, 0);
    channels.SndPlayFile(midi, QStringLiteral("S2"), false, 0);
    // Three commands for the waiting wave (close, open, play) and four for the MIDI file (close,
    // open, stop, play): a failed open does not cut the sequence short.
    EXPECT_EQ(channels.commandLog().size(), 7);
    EXPECT_FALSE(channels.mixer().isOpen(QStringLiteral("miratosS1")));
    EXPECT_FALSE(channels.mixer().isOpen(QStringLiteral("miratosS2")));
}

// The play call blocks until the sound ends, yet timers have to keep running and a mouse click has
// to be held back until afterwards. The timers set up before the call act and take their readings
// while it is blocking.
TEST_F(ChannelTest, WaitingPlayEndsWithTheSoundAndDefersInput)
{
    platform::SystemClock real;
    // Real time is needed here, since the sound, the timers and the measured wait have to run side
    // by side.
    platform::setClock(&real);
    const QString path = writeWave(file(QStringLiteral("fifth.wav")), tone(660, 0.2, kRate, 0.5f), kRate);
    QPushButton button(QStringLiteral("送り"));
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QSignalSpy clicked(&button, &QPushButton::clicked);
    // The value -1 tells a timer that never fired from one that fired and saw no click.
    int clicksSeenDuringWait = -1;
    int ticks = 0;
    QTimer painter;
    QObject::connect(&painter, &QTimer::timeout, [&] { ++ticks; });
    painter.start(20);
    // Both single shots fall inside the 200 ms of sound: the click at 40 ms and the look at the
    // counter at 120 ms.
    QTimer::singleShot(40, [&] { QTest::mouseClick(&button, Qt::LeftButton); });
    QTimer::singleShot(120, [&] { clicksSeenDuringWait = int(clicked.count()); });

    const qint64 t0 = real.elapsedMs();
    channels.SndPlayFile(path, QStringLiteral("S2"), true, 0);
    const qint64 waited = real.elapsedMs() - t0;
    // Removed before the checks, because the clock is a local object and must not stay installed
    // after the test.
    platform::setClock(nullptr);

    EXPECT_GE(waited, 200);
    EXPECT_LT(waited, 1500) << "neither the stall guard nor a late end";
    EXPECT_FALSE(channels.mixer().isPlaying(QStringLiteral("miratosS2")));
    EXPECT_EQ(clicksSeenDuringWait, 0);
    // A 20 ms timer could fire about ten times in 200 ms; half of that is asked for, which leaves
    // room for a slow machine.
    EXPECT_GE(ticks, 5) << "timers, and so painting, went on during the wait";
    // The held-back click is delivered at the latest here. Exactly one must arrive, so it was
    // neither lost nor repeated.
    QCoreApplication::processEvents();
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(ChannelTest, WaitingMidiPlayEndsSoonAfterTheLastNote)
{
    platform::SystemClock real;
    // Two notes of half a beat at 120 beats per minute last 250 ms each, 500 ms together, which is
    // the lower bound below. The upper bound leaves time for the last note to die away.
    const QString path = writeBytes(file(QStringLiteral("tune.mid")), midiFile({{72, 0.5}, {76, 0.5}}));
    const qint64 t0 = real.elapsedMs();
    channels.SndPlayFile(path, QStringLiteral("S3"), true, 0);
    const qint64 waited = real.elapsedMs() - t0;
    EXPECT_GE(waited, 500);
    EXPECT_LT(waited, 2000);
}

TEST_F(ChannelTest, WaitWithAFakeClockRecordsOnePaintingWait)
{
    platform::FakeClock fake;
    channels.SndPlayFile(shortWave(QStringLiteral("a.wav")), QStringLiteral("S2"), true, 0);
    // An ASSERT, because the next line reads the first entry and must not run on an empty list.
    ASSERT_EQ(fake.pauses().size(), 1);
    EXPECT_EQ(fake.pauses()[0].kind, platform::FakeClock::Kind::WaitUntil);
    // Starts the record afresh, so the second play is counted by itself.
    fake.clearRecords();
    channels.SndPlayFile(shortWave(QStringLiteral("b.wav")), QStringLiteral("S2"), false, 0);
    ASSERT_EQ(fake.pauses().size(), 1);
    // A play that does not wait still pauses once, as a sleep of 0 ms and not as a wait for a
    // condition.
    EXPECT_EQ(fake.pauses()[0].kind, platform::FakeClock::Kind::Sleep);
    EXPECT_EQ(fake.pauses()[0].ms, 0);
}

struct NameCase {
    const char *name;
    const char *program;
    const char *alias;
};

class ProgramName : public ChannelTest, public ::testing::WithParamInterface<NameCase> {};

// Whatever the program is called, its channel aliases are one word and its sounds play.
TEST_P(ProgramName, GivesOneWordAliasesThatPlay)
{
    const NameCase &c = GetParam();
    // Replaces the path from SetUp. The channels object was built before either of them, so this
    // passes only if the alias is worked out when a sound is played.
    platform::setProgramPathOverride(QString::fromUtf8(c.program));
    const QString alias = QString::fromUtf8(c.alias);
    sound::Mixer &mixer = channels.mixer();
    channels.SndPlayFile(longWave(QStringLiteral("a.wav")), QStringLiteral("S2"), false, 0);
    EXPECT_TRUE(mixer.isPlaying(alias));
    const QStringList log = channels.commandLog();
    // Stops here on a wrong count, since the entries are read by index below.
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[0], QStringLiteral("close ") + alias);
    // The alias has to stand as one word between the keywords; a blank inside it would split the
    // command differently.
    EXPECT_TRUE(log[1].endsWith(QStringLiteral(" alias ") + alias + QStringLiteral(" wait")));
    channels.SndCloseAll();
    EXPECT_FALSE(mixer.isOpen(alias));
}

// Each blank, tab or quote in the program's name becomes one underscore, so two spaces give two.
// Brackets and Japanese letters stay, and the blank in the folder /opt/my bus has no effect,
// because only the last part of the path is used.
INSTANTIATE_TEST_SUITE_P(
    Channel, ProgramName,
    ::testing::Values(
        NameCase{.name = "Plain", .program = "/opt/bus/miratos", .alias = "miratosS2"},
        NameCase{.name = "Copy", .program = "/opt/bus/miratos (copy)", .alias = "miratos_(copy)S2"},
        NameCase{.name = "TwoSpaces", .program = "/opt/my bus/mira  tos", .alias = "mira__tosS2"},
        NameCase{.name = "Tab", .program = "/opt/bus/mira\ttos", .alias = "mira_tosS2"},
        NameCase{.name = "Quote", .program = "/opt/bus/say\"mira\"", .alias = "say_mira_S2"},
        NameCase{.name = "Japanese", .program = "/opt/bus/ミラトス 2", .alias = "ミラトス_2S2"}),
    [](const auto &p) { return std::string(p.param.name); });

// Two sets of channels, each on a mixer of its own, share nothing: neither a sound nor a command.
TEST_F(ChannelTest, TwoSetsOfChannelsAreIndependent)
{
    // Declared before the channels that use it, so it is destroyed after them.
    sound::Mixer otherMixer(kRate);
    mdlSndAPI other(otherMixer);
    channels.SndPlayFile(longWave(QStringLiteral("a.wav")), QStringLiteral("S2"), false, 0);
    other.SndPlayFile(longWave(QStringLiteral("b.wav")), QStringLiteral("S3"), false, 0);

    EXPECT_TRUE(channels.mixer().isPlaying(QStringLiteral("miratosS2")));
    EXPECT_FALSE(channels.mixer().isOpen(QStringLiteral("miratosS3")));
    EXPECT_TRUE(otherMixer.isOpen(QStringLiteral("miratosS3")));
    EXPECT_FALSE(otherMixer.isOpen(QStringLiteral("miratosS2")));
    EXPECT_EQ(&other.mixer(), &otherMixer);
    EXPECT_EQ(other.output(), nullptr) << "a set driving a caller's mixer opens no device";
    ASSERT_EQ(channels.commandLog().size(), 4);
    ASSERT_EQ(other.commandLog().size(), 4);
    EXPECT_TRUE(channels.commandLog()[1].endsWith(QStringLiteral(" alias miratosS2 wait")));
    EXPECT_TRUE(other.commandLog()[1].endsWith(QStringLiteral(" alias miratosS3 wait")));

    other.SndCloseAll();
    EXPECT_FALSE(otherMixer.isOpen(QStringLiteral("miratosS3")));
    EXPECT_TRUE(channels.mixer().isPlaying(QStringLiteral("miratosS2"))) << "closing one set left the other";
}

// Building the channels opens no audio device; the first call that sends commands does, even a
// close with nothing open. From then on the channels use the mixer of that output.
TEST(ChannelOutput, OpensOnFirstUse)
{
    mdlSndAPI channels;
    EXPECT_EQ(channels.output(), nullptr);
    EXPECT_TRUE(channels.commandLog().isEmpty());
    channels.SndCloseAll();
    ASSERT_NE(channels.output(), nullptr);
    EXPECT_EQ(&channels.mixer(), &channels.output()->mixer());
}

TEST(AudioOutput, RunsOnTheDummyDriverInTests)
{
    sound::AudioOutput output;
    EXPECT_EQ(output.driver(), QStringLiteral("dummy"));
    EXPECT_GT(output.sampleRate(), 0);
}

TEST(AudioOutputDeathTest, FallsBackToDummyWhenTheDeviceCannotBeOpened)
{
    // The child process starts the test program anew instead of going on from a fork, which
    // matters because other threads may be running by now.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The changed environment exists only in the child, so other tests keep their driver. _Exit
    // ends the child at once without exit handlers, and its status carries the answer: 0 when the
    // output fell back to the dummy driver.
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
            const sound::AudioOutput output;
            const bool dummy = output.driver() == QLatin1String("dummy");
            std::_Exit(dummy ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Runs commands without an audio device. No time passes in the mixer unless a test calls render,
// which makes single samples predictable.
class InterpreterTest : public ::testing::Test {
protected:
    sound::Mixer mixer{kRate};
    // Declared after the mixer because it is built on it; members are initialised in this order.
    sound::CommandInterpreter interpreter{mixer};
    const QString m_folder = testsupport::tempFolder();
};

TEST_F(InterpreterTest, ParsesTheCommandFormsAndIgnoresTheRest)
{
    // The blank in the file name matters: it is accepted between quotes, and the same path without
    // quotes is a syntax error further down.
    const QString wave =
        writeWave(m_folder + QStringLiteral("/a b.wav"), tone(440, 0.05, kRate, 0.5f), kRate);
    const QString open = QStringLiteral("open \"%1\" type waveaudio alias T1 wait").arg(wave);
    struct Row {
        QString command;
        int result;
    };
    // The rows run in order and build on each other. T1 is unknown until the third row opens it,
    // and close T1 now must leave it open, or the plain close after it would report an unknown
    // alias. T2 is never opened, since each open naming it is malformed or has no file to read.
    const Row rows[] = {
        {.command = QStringLiteral("close T1"), .result = sound::UnknownAlias},
        {.command = QStringLiteral("play T1 from 0"), .result = sound::UnknownAlias},
        {.command = open, .result = sound::NoError},
        {.command = QStringLiteral("play T1"), .result = sound::BadSyntax},
        {.command = QStringLiteral("play T1 from 5"), .result = sound::BadSyntax},
        {.command = QStringLiteral("play T1 from 0 now"), .result = sound::BadSyntax},
        {.command = QStringLiteral("stop T1"), .result = sound::NoError},
        {.command = QStringLiteral("play T1 from 0"), .result = sound::NoError},
        {.command = QStringLiteral("close T1 now"), .result = sound::BadSyntax},
        {.command = QStringLiteral("close T1"), .result = sound::NoError},
        {.command = QStringLiteral("open %1 type waveaudio alias T2").arg(wave), .result = sound::BadSyntax},
        {.command = QStringLiteral("open \"%1\" type mpegvideo alias T2").arg(wave),
         .result = sound::BadSyntax},
        {.command = QStringLiteral("open \"%1\" alias T2 type waveaudio").arg(wave),
         .result = sound::BadSyntax},
        {.command = QStringLiteral("open \"%1\"type waveaudio alias T2").arg(wave),
         .result = sound::BadSyntax},
        {.command = QStringLiteral("open \"%1/none.wav\" type waveaudio alias T2").arg(m_folder),
         .result = sound::CannotOpen},
        {.command = QStringLiteral("open \"\" type waveaudio alias T2"), .result = sound::CannotOpen},
        {.command = QStringLiteral("status T2 mode"), .result = sound::UnknownCommand},
        {.command = QString(), .result = sound::UnknownCommand},
    };
    for (const Row &row : rows)
        EXPECT_EQ(interpreter.execute(row.command), row.result) << row.command.toStdString();
    EXPECT_FALSE(mixer.isOpen(QStringLiteral("T1")));
    EXPECT_FALSE(mixer.isOpen(QStringLiteral("T2")));
    // Rejected commands are logged as well, even the empty one, so the count equals the number of
    // rows.
    EXPECT_EQ(interpreter.log().size(), qsizetype(std::size(rows)));
    EXPECT_EQ(interpreter.log()[2], open);
}

TEST_F(InterpreterTest, AQuoteInAPathCannotSmuggleWords)
{
    // This file really exists, so an interpreter that ended the path at the first inner quote
    // would find it and open it as VICTIM.
    const QString victim = writeWave(m_folder + QStringLiteral("/x"), tone(440, 0.05, kRate, 0.5f), kRate);
    // The path  x" type waveaudio alias VICTIM wait  followed by the real keywords.
    const QString smuggled =
        QStringLiteral("open \"%1\" type waveaudio alias VICTIM wait\" type waveaudio alias S1 wait")
            .arg(victim);
    EXPECT_EQ(interpreter.execute(smuggled), sound::BadSyntax);
    EXPECT_FALSE(mixer.isOpen(QStringLiteral("VICTIM")));
    EXPECT_FALSE(mixer.isOpen(QStringLiteral("S1")));
    // A single extra quote directly after the closing one is refused too.
    EXPECT_EQ(interpreter.execute(QStringLiteral("open \"%1\"\" type waveaudio alias S1").arg(victim)),
              sound::BadSyntax);
}

TEST_F(InterpreterTest, OpenReplacesTheSoundOnAnAlias)
{
    const QString a = writeWave(m_folder + QStringLiteral("/a.wav"), constant(0.2f, 1.0, kRate), kRate);
    const QString b = writeWave(m_folder + QStringLiteral("/b.wav"), constant(0.4f, 1.0, kRate), kRate);
    interpreter.execute(QStringLiteral("open \"%1\" type waveaudio alias A wait").arg(a));
    interpreter.execute(QStringLiteral("play A from 0"));
    // Index 7 is the right channel of frame 3. The source is constant, so any sample would show
    // the same level, and being exact this early means the sound starts without a fade-in.
    EXPECT_FLOAT_EQ(render(mixer, 512)[7], 0.2f * sound::Mixer::sourceGain());
    // Opened again without a close: the alias passes straight to the new file.
    interpreter.execute(QStringLiteral("open \"%1\" type waveaudio alias A wait").arg(b));
    interpreter.execute(QStringLiteral("play A from 0"));
    // The first sound fades out meanwhile.
    const size_t afterFade = size_t(sound::Mixer::fadeMs() * kRate / 1000);
    // The first left sample after the fade holds the second sound alone; any rest of the first
    // would raise it above 0.4 times the gain.
    EXPECT_FLOAT_EQ(render(mixer, 512)[afterFade * 2], 0.4f * sound::Mixer::sourceGain());
}

// Nothing renders from the mixer, so the sound never advances and its end never comes. The wait
// has to notice this and return, here with NoError.
TEST_F(InterpreterTest, WaitingOnAMixerNobodyPullsGivesUp)
{
    platform::FakeClock fake;
    const QString a = writeWave(m_folder + QStringLiteral("/a.wav"), constant(0.2f, 1.0, kRate), kRate);
    interpreter.execute(QStringLiteral("open \"%1\" type waveaudio alias A wait").arg(a));
    EXPECT_EQ(interpreter.execute(QStringLiteral("play A from 0 wait")), sound::NoError);
    // Measured on the fake clock: the wait gives up after one second, with at most 100 ms more for
    // its last step.
    EXPECT_LE(fake.elapsedMs(), 1100);
    EXPECT_GE(fake.elapsedMs(), 1000);
}

} // namespace
