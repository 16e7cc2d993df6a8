/*
 * Exercises the path from Japanese text to sound: a dictionary turns a sentence into kana,
 * espeak-ng turns kana into samples, and the engine hands the samples to an output. The engine
 * tests plug in a recorder as that output, so nothing needs a sound device. Audio from Speak
 * arrives later, so these tests wait on the started signal or let the event loop run before they
 * look at the recorder. The settings tests work on real files in temporary folders and check both
 * the load result and the values left in the object, and the dialog tests read its text and
 * sliders without showing it.
 */
#include "speech/EspeakSynth.h"
#include "speech/JapaneseSpeech.h"
#include "speech/VoiceDialog.h"
#include "TestSupport.h"
#include "platform/Documents.h"
#include "platform/MessageBox.h"
#include "MessageBoxRecorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Takes the place of a sound device: buffers are kept in the order they arrive and stop requests
// are counted.
struct RecordingOutput {
    std::vector<std::vector<float>> played;
    int stops = 0;
    // Both callbacks capture this, so the recorder must stay at its address and outlive the engine
    // that received them. The int that comes with the samples is ignored.
    SpeechOutput output()
    {
        return {[this](std::vector<float> s, int) { played.push_back(std::move(s)); }, [this] { ++stops; }};
    }
};

// Sets one path and leaves the others at their defaults, so a test can override a single folder
// and know what caused a failure. The settings file itself is not created here.
JapaneseSpeech::Paths pathsIn(const QString &dir)
{
    JapaneseSpeech::Paths p;
    p.voiceSettingsFile = dir + QStringLiteral("/test.voice");
    return p;
}

// Level of a buffer as the root of the mean square: samples 0.5 and -0.5 sum to 0.5, the mean is
// 0.25 and the result 0.5. An empty buffer gives 0 instead of dividing zero by zero, so a minimum
// level check still fails when there is no audio.
double rms(const std::vector<float> &s)
{
    double sum = 0;
    for (float v : s)
        sum += static_cast<double>(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size()));
}

TEST(KanaReader, KanjiStopNamesBecomeTheirPronunciation)
{
    KanaReader reader;
    ASSERT_TRUE(reader.open(KanaReader::defaultDictionaryFolder()));
    // Both checks on this result look at a part of it, so the way the reader renders the
    // punctuation and the end of the sentence is left open.
    const QString kana = reader.reading(QStringLiteral("次は、市役所前です。"));
    EXPECT_TRUE(kana.contains(QStringLiteral("シヤクショマエ"))) << kana.toStdString();
    // The particle は is pronounced ワ.
    EXPECT_TRUE(kana.startsWith(QStringLiteral("ツギワ"))) << kana.toStdString();
    // Kana the dictionary does not know stays as written.
    EXPECT_TRUE(reader.reading(QStringLiteral("ぽにょぽにょ")).contains(QStringLiteral("ぽにょ")));
}

TEST(KanaReader, MissingDictionaryFailsToOpen)
{
    KanaReader reader;
    // The temporary folder holds no dictionary. A failed open must leave a reader that can still
    // be called, not one that is half open.
    EXPECT_FALSE(reader.open(testsupport::tempFolder()));
    EXPECT_FALSE(reader.isOpen());
    // Without a dictionary the text passes through unchanged.
    EXPECT_EQ(reader.reading(QStringLiteral("駅前")), QStringLiteral("駅前"));
}

class SpeechTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = JapaneseSpeech::create(out.output(), pathsIn(testsupport::tempFolder()));
        // A fatal failure in SetUp keeps the test body from running, so the bodies use the engine
        // without a null check.
        ASSERT_NE(engine, nullptr);
    }
    // Declared before the engine on purpose: members are destroyed in reverse order, so the engine
    // goes first while the recorder its callbacks point to is still alive.
    RecordingOutput out;
    std::unique_ptr<JapaneseSpeech> engine;
};

TEST_F(SpeechTest, SentenceWithKanjiRendersNonSilentAudio)
{
    // The samples come back as the return value, so there is no signal to wait for. At a rate of
    // 22050, for example, the length check asks for more than 11025 samples.
    const std::vector<float> samples = engine->synthesizeNow(QStringLiteral("次は、市役所前です。"));
    // Over half a second of audio at a speaking level.
    EXPECT_GT(samples.size(), static_cast<size_t>(engine->sampleRate() / 2));
    EXPECT_GT(rms(samples), 0.01);
}

// Volumes above the engine's own limit are applied to the samples: the level keeps growing in
// proportion and the waveform keeps its shape, where espeak-ng itself flattens the peaks at about
// full scale from about 120 % on.
TEST(EspeakVolume, LevelGrowsInProportionWithoutFlattenedPeaks)
{
    ASSERT_TRUE(EspeakSynth::shared().open());
    // Already kana, so the dictionary plays no part and the volume is the one thing that changes
    // between the runs.
    const QString kana = QStringLiteral("ツギワ、ケンリツソーゴーイリョーセンターマエデス。");
    VoiceSettings voice;
    voice.volume = 100;
    const std::vector<float> reference = EspeakSynth::shared().synthesize(kana, voice);
    ASSERT_FALSE(reference.empty());
    // Finds the sample farthest from zero and keeps its sign: of 0.3 and -0.8 it picks -0.8, hence
    // the abs calls when the peaks are compared. The buffer must not be empty here, as the
    // iterator is dereferenced.
    const float referencePeak = *std::max_element(reference.begin(), reference.end(),
                                                  [](float a, float b) { return std::abs(a) < std::abs(b); });
    for (const int volume : {150, 200}) {
        SCOPED_TRACE(volume);
        voice.volume = volume;
        const std::vector<float> louder = EspeakSynth::shared().synthesize(kana, voice);
        // espeak-ng's timing varies a little from one synthesis to the next.
        ASSERT_NEAR(static_cast<double>(louder.size()), static_cast<double>(reference.size()),
                    0.05 * static_cast<double>(reference.size()));
        // Volume 150 gives a ratio of 1.5 with a tolerance of 0.075, so level and peak may each
        // grow by 1.425 to 1.575 times.
        const double ratio = volume / 100.0;
        EXPECT_NEAR(rms(louder) / rms(reference), ratio, 0.05 * ratio);
        // The length check above has already ruled out an empty buffer. The peak is checked apart
        // from the level because flattening holds the peak back while the level can go on rising.
        const float peak = *std::max_element(louder.begin(), louder.end(),
                                             [](float a, float b) { return std::abs(a) < std::abs(b); });
        EXPECT_NEAR(std::abs(peak) / std::abs(referencePeak), ratio, 0.05 * ratio);
    }
}

TEST_F(SpeechTest, SpeakPlaysThroughTheOutputOffTheUiThread)
{
    // The spy has to be connected before Speak, or an early signal could be missed.
    QSignalSpy started(engine.get(), &JapaneseSpeech::started);
    engine->Speak(QStringLiteral("次は、市役所前です。"));
    // Status reads 0 as soon as the sentence is accepted, before the test has waited for audio.
    EXPECT_EQ(engine->Status(), 0);
    ASSERT_TRUE(started.wait(5000));
    ASSERT_EQ(out.played.size(), 1u);
    EXPECT_GT(rms(out.played[0]), 0.01);
}

TEST_F(SpeechTest, NewSentenceCutsTheRunningOne)
{
    QSignalSpy started(engine.get(), &JapaneseSpeech::started);
    engine->Speak(QStringLiteral("次は、市役所前です。"));
    // Taken after the first Speak, so stops caused by that call do not count towards the
    // comparison.
    const int stopsBefore = out.stops;
    engine->Speak(QStringLiteral("次は、駅前です。"));
    EXPECT_GT(out.stops, stopsBefore);
    ASSERT_TRUE(started.wait(5000));
    // Leaves time for a late result of the first sentence to show up before the counts are
    // compared.
    QTest::qWait(200);
    // Only the newest sentence reaches the output, however far the first one got.
    ASSERT_GE(out.played.size(), 1u);
    // One signal belongs to one played buffer. This must come before takeLast, which removes an
    // entry from the spy.
    EXPECT_EQ(started.count(), static_cast<qsizetype>(out.played.size()));
    // The signal's first argument numbers the sentences. The engine is new for this test, so the
    // second Speak has number 2.
    const auto last = started.takeLast().at(0).toULongLong();
    EXPECT_EQ(last, 2u);
}

TEST_F(SpeechTest, StopBeforeTheAudioIsReadyPlaysNothing)
{
    engine->Speak(QStringLiteral("お降りの方はお知らせください。"));
    engine->Stop();
    // Runs the event loop so that audio which escaped the stop would reach the recorder.
    QTest::qWait(300);
    EXPECT_TRUE(out.played.empty());
}

TEST_F(SpeechTest, EmptySentenceReportsMinusOne)
{
    // Blanks alone count as an empty sentence. The -1 does not stick: the next real sentence
    // brings the status back to 0.
    engine->Speak(QStringLiteral("   "));
    EXPECT_EQ(engine->Status(), -1);
    engine->Speak(QStringLiteral("駅前"));
    EXPECT_EQ(engine->Status(), 0);
}

TEST(SpeechCreate, FailsCleanlyWithoutDictionaryOrVoiceData)
{
    RecordingOutput out;
    // Each half spoils one folder and leaves the other at its default, so the null result can be
    // traced to that folder.
    JapaneseSpeech::Paths noDictionary = pathsIn(testsupport::tempFolder());
    noDictionary.dictionaryFolder = testsupport::tempFolder();
    EXPECT_EQ(JapaneseSpeech::create(out.output(), noDictionary), nullptr);

    JapaneseSpeech::Paths noVoice = pathsIn(testsupport::tempFolder());
    noVoice.espeakDataFolder = testsupport::tempFolder();
    EXPECT_EQ(JapaneseSpeech::create(out.output(), noVoice), nullptr);
}

TEST(VoiceSettingsFile, MissingDamagedAndGoodFiles)
{
    const QString dir = testsupport::tempFolder();
    const QString path = dir + QStringLiteral("/v.voice");
    VoiceSettings s;
    EXPECT_EQ(s.load(path), VoiceSettings::LoadResult::Missing);
    EXPECT_EQ(s, VoiceSettings());

    // The damaged cases are, in turn, text that is not JSON, JSON that is not an object, a missing
    // volume, a rate out of range and a rate of the wrong type.
    struct Case {
        const char *content;
        VoiceSettings::LoadResult result;
    } cases[] = {
        {.content = "not json", .result = VoiceSettings::LoadResult::Damaged},
        {.content = "[1,2,3]", .result = VoiceSettings::LoadResult::Damaged},
        {.content = R"({"rate": 175, "pitch": 50})", .result = VoiceSettings::LoadResult::Damaged},
        {.content = R"({"rate": 9999, "pitch": 50, "volume": 100})",
         .result = VoiceSettings::LoadResult::Damaged},
        {.content = R"({"rate": "fast", "pitch": 50, "volume": 100})",
         .result = VoiceSettings::LoadResult::Damaged},
        {.content = R"({"rate": 200, "pitch": 60, "volume": 120})",
         .result = VoiceSettings::LoadResult::Loaded},
    };
    for (const auto &c : cases) {
        QFile f(path);
        // The file is emptied for each case; otherwise the last byte of "not json" would stay
        // behind the shorter "[1,2,3]".
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.content);
        f.close();
        VoiceSettings v;
        // Set before the load so that damaged content has to reset the object, not just leave it
        // untouched.
        v.rate = 300;
        EXPECT_EQ(v.load(path), c.result) << c.content;
        if (c.result == VoiceSettings::LoadResult::Damaged) {
            EXPECT_EQ(v, VoiceSettings()) << c.content;
        }
    }
    // Reads what the last pass of the loop left on disk, so the good case must stay at the end of
    // the table.
    VoiceSettings loaded;
    loaded.load(path);
    EXPECT_EQ(loaded.rate, 200);
    EXPECT_EQ(loaded.volume, 120);

    VoiceSettings saved;
    saved.rate = 90;
    saved.pitch = 10;
    // Zero is a valid volume and must survive the round trip, not be taken for a missing value.
    saved.volume = 0;
    ASSERT_TRUE(saved.save(path));
    VoiceSettings back;
    EXPECT_EQ(back.load(path), VoiceSettings::LoadResult::Loaded);
    EXPECT_EQ(back, saved);
    EXPECT_FALSE(saved.save(dir + QStringLiteral("/no/such/folder/v.voice")));
}

// Nothing that is not a regular voice file of a sane size is read or waited on: it counts as damaged.
TEST(VoiceSettingsFile, NonFilesAndOversizedFilesAreDamaged)
{
    const QString dir = testsupport::tempFolder();
    std::vector<std::pair<std::string, QString>> cases;
    for (const testsupport::NotADocument kind : testsupport::kNotDocuments) {
        const QString path = dir + QStringLiteral("/%1.voice").arg(int(kind));
        ASSERT_TRUE(testsupport::makeNotADocument(kind, path)) << testsupport::nameOf(kind);
        cases.emplace_back(testsupport::nameOf(kind), path);
    }
    const QString big = dir + QStringLiteral("/big.voice");
    // One byte more than the limit, the smallest size that has to be refused.
    ASSERT_TRUE(testsupport::makeSizedFile(big, platform::caps::kVoiceFile + 1));
    cases.emplace_back("over the cap", big);
    for (const auto &[what, path] : cases) {
        VoiceSettings v;
        v.rate = 300;
        // Starts as Loaded so that a result which was never assigned cannot pass for Damaged.
        VoiceSettings::LoadResult result = VoiceSettings::LoadResult::Loaded;
        // Opening a FIFO for reading normally blocks until a writer appears, so the load runs
        // under a time limit.
        ASSERT_TRUE(testsupport::finishesWithin(5000, [&] { result = v.load(path); })) << what << " blocked";
        EXPECT_EQ(result, VoiceSettings::LoadResult::Damaged) << what;
        EXPECT_EQ(v, VoiceSettings()) << what;
    }
}

// A save failing at any step with any cause keeps the previous file whole, leaves nothing else, and
// the message names the file and the cause.
TEST(VoiceSettingsFile, FailingSavesKeepThePreviousFile)
{
    // The two rates differ, so the load at the end tells which version is on disk.
    VoiceSettings previous;
    previous.rate = 300;
    VoiceSettings next;
    next.rate = 100;
    for (const auto step : testsupport::kWriterSteps) {
        for (const int error : testsupport::kWriterErrors) {
            const std::string what =
                std::string(testsupport::nameOf(step)) + "/" + testsupport::errorName(error);
            // A new folder for each combination, so a leftover from one cannot show up in the
            // listing of another.
            const QString dir = testsupport::tempFolder();
            const QString path = dir + QStringLiteral("/miratos.voice");
            ASSERT_TRUE(previous.save(path));
            platform::WriteStatus status;
            {
                // The failing calls are in force just for this block. The installer is declared
                // second and so destroyed first, before the object it points to, and the checks
                // below run with the real calls again.
                testsupport::FailingCalls calls(step, error);
                testsupport::InstalledCalls installed(&calls);
                status = next.saveFile(path);
            }
            EXPECT_FALSE(status.ok()) << what;
            EXPECT_EQ(status.systemError, error) << what;
            VoiceSettings back;
            EXPECT_EQ(back.load(path), VoiceSettings::LoadResult::Loaded) << what;
            EXPECT_EQ(back, previous) << what;
            // Hidden and system entries are listed too, so a temporary file with a leading dot
            // would be noticed.
            EXPECT_EQ(
                QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                QStringList{QStringLiteral("miratos.voice")})
                << what;

            // Collects the message that reportSaveFailure raises, so its text can be read below.
            platform::MessageBoxRecorder messages;
            VoiceDialog dialog(nullptr, QStringLiteral("音声の調節"), previous,
                               VoiceSettings::LoadResult::Loaded);
            dialog.reportSaveFailure(path, status);
            ASSERT_EQ(messages.entries().size(), 1) << what;
            const QString text = messages.entries().first().text;
            EXPECT_TRUE(text.startsWith(QStringLiteral("音声の設定を保存できませんでした。\r\n") + path))
                << what;
            // Any error other than ENOSPC and EIO is expected to give the read-only text, so a new
            // kind of error in kWriterErrors needs its own branch here.
            const QString cause = error == ENOSPC ? QStringLiteral("空きがありません")
                                  : error == EIO  ? QStringLiteral("入出力エラー")
                                                  : QStringLiteral("読み取り専用");
            EXPECT_TRUE(text.contains(cause)) << what << ": " << text.toStdString();
        }
    }
}

// A FIFO where the voice file goes is neither written nor replaced.
TEST(VoiceSettingsFile, SaveLeavesAFifoAlone)
{
    const QString path = testsupport::tempFolder() + QStringLiteral("/miratos.voice");
    ASSERT_TRUE(testsupport::makeNotADocument(testsupport::NotADocument::Fifo, path));
    platform::WriteStatus status;
    // Opening a FIFO for writing can block while nobody reads it, hence the time limit.
    ASSERT_TRUE(testsupport::finishesWithin(5000, [&] { status = VoiceSettings().saveFile(path); }));
    EXPECT_EQ(status.error, platform::WriteError::NotRegular);
    // Together with the next check this shows that the FIFO is still there: something exists at
    // the path and it is not a regular file.
    EXPECT_EQ(QFileInfo(path).isFile(), false);
    EXPECT_TRUE(QFileInfo(path).exists());
}

TEST(VoiceDialog, ShowsTheFallbackAndHandsBackTheSliders)
{
    VoiceSettings start;
    VoiceDialog damaged(nullptr, QStringLiteral("音声の調節"), start, VoiceSettings::LoadResult::Damaged);
    EXPECT_EQ(damaged.windowTitle(), QStringLiteral("音声の調節"));
    EXPECT_TRUE(damaged.stateText().contains(QStringLiteral("壊れている")));
    VoiceDialog missing(nullptr, QStringLiteral("音声の調節"), start, VoiceSettings::LoadResult::Missing);
    EXPECT_TRUE(missing.stateText().contains(QStringLiteral("ない")));
    VoiceDialog loaded(nullptr, QStringLiteral("音声の調節"), start, VoiceSettings::LoadResult::Loaded);
    EXPECT_TRUE(loaded.stateText().isEmpty());

    loaded.rateSlider()->setValue(250);
    loaded.pitchSlider()->setValue(70);
    loaded.volumeSlider()->setValue(9999); // clamped by the slider's range
    const VoiceSettings s = loaded.settings();
    EXPECT_EQ(s.rate, 250);
    EXPECT_EQ(s.pitch, 70);
    EXPECT_EQ(s.volume, VoiceSettings::kMaxVolume);
    QSignalSpy test(&loaded, &VoiceDialog::testRequested);
    // Without a name, findChild returns the first push button it meets. The test relies on that
    // being the one that emits testRequested.
    loaded.findChild<QPushButton *>()->click();
    EXPECT_EQ(test.count(), 1);
}

} // namespace
