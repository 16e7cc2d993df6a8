/*
 * Drives a Mixer at 48 kHz through its public calls: wave files, MIDI files and raw buffers go
 * onto named aliases, are played, stopped, closed or replaced, and the rendered samples are
 * checked. Waves of constant level let a single sample tell which sounds are in the mix. A sound
 * stopped or replaced still fades into the next block, so checks after a cut look past kAfterFade.
 * Parameterised cases on the same fixture feed corrupt files, which must be refused, and
 * impossible sample values, which must not spread to other sounds.
 */
#include "SoundTestSupport.h"
#include "TestSupport.h"

#include "sound/Mixer.h"
#include "sound/Sources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>

using namespace soundtest;

namespace {

constexpr int kRate = 48000;
constexpr float kGain = sound::Mixer::sourceGain();
// A sound stopped or replaced while playing fades out over this many frames.
constexpr int kFadeFrames = sound::Mixer::fadeMs() * kRate / 1000;
// First frame of a 512-frame block that the fade of a sound stopped before it no longer reaches.
constexpr size_t kAfterFade = size_t(kFadeFrames);
// The stereo test reads frame kAfterFade + 100 of a 512-frame block, so the fade has to leave room
// for it. At 48 kHz a fade of 8 ms is 384 frames and 484 < 512 holds; 9 ms would be 432 frames and
// would not compile.
static_assert(kAfterFade + 100 < 512);

// GoogleTest builds a new fixture for each test, so no alias, fade or limiter gain carries over
// from one test to the next.
class MixerTest : public ::testing::Test {
protected:
    QString file(const QString &name) const { return m_folder + QLatin1Char('/') + name; }
    QString constantWave(const QString &name, float value, double seconds)
    {
        return writeWave(file(name), constant(value, seconds, kRate), kRate);
    }

    sound::Mixer mixer{kRate};
    const QString m_folder = testsupport::tempFolder();
};

TEST_F(MixerTest, IdleMixIsSilence)
{
    // The buffer starts out filled with 0.7, so silence shows that mix overwrites it instead of
    // adding to it.
    std::vector<float> out(1024, 0.7f);
    mixer.mix(out.data(), 512);
    EXPECT_EQ(peak(out), 0.0f);
    // Counted in frames, not samples: 512 for a buffer of 1024 floats.
    EXPECT_EQ(mixer.framesMixed(), 512u);
}

TEST_F(MixerTest, WaveFilePlaysToItsLengthAfterResampling)
{
    // 0.1 s at 44.1 kHz becomes 4800 frames at 48 kHz.
    const QString path = writeWave(file(QStringLiteral("tone.wav")), tone(440, 0.1, 44100, 0.8f), 44100);
    ASSERT_TRUE(mixer.openWave(QStringLiteral("A"), path));
    EXPECT_FALSE(mixer.isPlaying(QStringLiteral("A")));
    EXPECT_EQ(peak(render(mixer, 2048)), 0.0f) << "opened but not yet played";

    ASSERT_TRUE(mixer.play(QStringLiteral("A")));
    const std::vector<float> out = renderUntilEnd(mixer, QStringLiteral("A"), kRate);
    EXPECT_NEAR(double(soundingFrames(out)), 4800.0, 8.0);
    EXPECT_NEAR(peak(out), 0.8f * kGain, 0.02f);
    EXPECT_LE(out.size() / 2, 4800u + 512u) << "ended in the block holding its last sample";
    EXPECT_FALSE(mixer.isPlaying(QStringLiteral("A")));
    EXPECT_TRUE(mixer.isOpen(QStringLiteral("A")));
}

TEST_F(MixerTest, StereoWaveKeepsItsSidesAndMonoFillsBoth)
{
    std::vector<float> leftOnly;
    // Builds interleaved pairs with the right side at zero, so swapped or blended sides would
    // show.
    for (float v : constant(0.4f, 0.05, kRate)) {
        leftOnly.push_back(v);
        leftOnly.push_back(0.0f);
    }
    ASSERT_TRUE(
        mixer.openWave(QStringLiteral("L"), writeWave(file(QStringLiteral("l.wav")), leftOnly, kRate, 2)));
    mixer.play(QStringLiteral("L"));
    std::vector<float> out = render(mixer, 512);
    EXPECT_FLOAT_EQ(out[100 * 2], 0.4f * kGain);
    EXPECT_FLOAT_EQ(out[100 * 2 + 1], 0.0f);

    // Replaces the stereo sound after 512 of its 2400 frames. Its fade therefore falls into the
    // next block, and the mono level is read 100 frames behind it.
    mixer.openWave(QStringLiteral("L"), constantWave(QStringLiteral("m.wav"), 0.4f, 0.05));
    mixer.play(QStringLiteral("L"));
    out = render(mixer, 512);
    EXPECT_FLOAT_EQ(out[(kAfterFade + 100) * 2], 0.4f * kGain);
    EXPECT_FLOAT_EQ(out[(kAfterFade + 100) * 2 + 1], 0.4f * kGain);
}

TEST_F(MixerTest, MidiFilePlaysAndItsEndIsFoundPromptly)
{
    // One quarter note at 120 beats per minute: 0.5 s.
    const QString path = writeBytes(file(QStringLiteral("note.mid")), midiFile({{72, 1.0}}));
    ASSERT_TRUE(mixer.openSequencer(QStringLiteral("M"), path));
    ASSERT_TRUE(mixer.play(QStringLiteral("M")));
    const std::vector<float> out = renderUntilEnd(mixer, QStringLiteral("M"), 10 * kRate);
    EXPECT_FALSE(mixer.isPlaying(QStringLiteral("M")));
    const size_t frames = out.size() / 2;
    EXPECT_GT(peak(out, 0, 2 * 4800), 0.01f) << "sounds from the start";
    // Frames 22000 to 24000 are the last 42 ms of the note; peak takes sample indices, hence the
    // factor 2.
    EXPECT_GT(peak(out, 2 * 22000, 2 * 24000), 0.001f) << "still sounds just before the note ends";
    // The note takes 24000 frames, and its end must be reported by 24000 + 48000 + 512 = 72512,
    // about 1.5 s. Waiting for the player would take about 2.5 s, or 120000 frames.
    EXPECT_GE(frames, size_t(kRate / 2));
    // FluidSynth's player reports the end two seconds late; the mixer must not wait for it.
    EXPECT_LE(frames, size_t(kRate / 2 + kRate + 512));
}

// A sound file that is not a regular file is refused unread, WAV and MIDI alike, without blocking.
TEST_F(MixerTest, NonFilesAreRefusedWithoutBlocking)
{
    for (const testsupport::NotADocument kind : testsupport::kNotDocuments) {
        const std::string what = testsupport::nameOf(kind);
        // The number of the kind keeps the files of the loop's rounds apart.
        const QString wave = file(QStringLiteral("w%1.wav").arg(int(kind)));
        const QString midi = file(QStringLiteral("m%1.mid").arg(int(kind)));
        ASSERT_TRUE(testsupport::makeNotADocument(kind, wave)) << what;
        ASSERT_TRUE(testsupport::makeNotADocument(kind, midi)) << what;
        // Both start out true, so the checks below pass only if both calls really ran and refused.
        bool waveOpened = true, midiOpened = true;
        ASSERT_TRUE(testsupport::finishesWithin(5000,
                                                [&] {
                                                    waveOpened = mixer.openWave(QStringLiteral("W"), wave);
                                                    midiOpened =
                                                        mixer.openSequencer(QStringLiteral("M"), midi);
                                                }))
            << what << " blocked";
        EXPECT_FALSE(waveOpened) << what;
        EXPECT_FALSE(midiOpened) << what;
    }
    // The same mixer still opens a real file.
    EXPECT_TRUE(mixer.openWave(QStringLiteral("W"), constantWave(QStringLiteral("ok.wav"), 0.1f, 0.05)));
}

TEST_F(MixerTest, MidiPlaysAgainFromTheStart)
{
    // Two notes of 0.25 quarter notes last 0.25 s together at 120 beats per minute. That is 12000
    // frames or 24000 samples, the kRate / 2 expected below, because size() counts samples.
    const QString path = writeBytes(file(QStringLiteral("twice.mid")), midiFile({{60, 0.25}, {67, 0.25}}));
    ASSERT_TRUE(mixer.openSequencer(QStringLiteral("M"), path));
    mixer.play(QStringLiteral("M"));
    const size_t first = renderUntilEnd(mixer, QStringLiteral("M"), 10 * kRate).size();
    mixer.play(QStringLiteral("M"));
    const size_t second = renderUntilEnd(mixer, QStringLiteral("M"), 10 * kRate).size();
    EXPECT_GT(first, size_t(kRate / 2));
    // The slack of 2 * 1024 samples is 1024 frames, or two blocks of 512. A second play that went
    // on from the end would come out far shorter.
    EXPECT_NEAR(double(second), double(first), 2.0 * 1024);
}

TEST_F(MixerTest, SecondSoundOnAnAliasReplacesTheFirstAfterItsFade)
{
    mixer.openWave(QStringLiteral("A"), constantWave(QStringLiteral("one.wav"), 0.2f, 1.0));
    mixer.play(QStringLiteral("A"));
    EXPECT_FLOAT_EQ(render(mixer, 512)[500], 0.2f * kGain);

    mixer.openWave(QStringLiteral("A"), constantWave(QStringLiteral("two.wav"), -0.4f, 1.0));
    // Opening the new file is enough to cut the old one, and the new one is silent until played.
    // This block therefore holds the fade alone, from about 0.2 down to 0.
    std::vector<float> out = render(mixer, 512);
    EXPECT_GT(out[0], 0.19f * kGain) << "the first fades out from where it was";
    EXPECT_EQ(peak(out, kAfterFade * 2), 0.0f) << "the first ended with its fade";
    mixer.play(QStringLiteral("A"));
    out = render(mixer, 512);
    // The two levels have opposite signs, and the second's exact level is demanded from the first
    // sample on, so a remainder of the first sound would show at once.
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_FLOAT_EQ(out[i], -0.4f * kGain) << i;
}

TEST_F(MixerTest, TwoAliasesSum)
{
    // The two amplitudes add up to 0.6 at most, which leaves the limiter out of the comparison.
    const std::vector<float> a = tone(440, 0.2, kRate, 0.3f);
    const std::vector<float> b = tone(660, 0.2, kRate, 0.3f);
    mixer.openWave(QStringLiteral("S2"), writeWave(file(QStringLiteral("a.wav")), a, kRate));
    mixer.openWave(QStringLiteral("S3"), writeWave(file(QStringLiteral("b.wav")), b, kRate));
    mixer.play(QStringLiteral("S2"));
    mixer.play(QStringLiteral("S3"));
    const std::vector<float> out = render(mixer, 4096);
    for (size_t f = 0; f < 4096; ++f)
        ASSERT_NEAR(out[f * 2], kGain * (a[f] + b[f]), 1e-6) << f;
}

TEST_F(MixerTest, StopAndCloseSilenceOneAlias)
{
    // Levels of 0.2 and 0.1 tell the combinations apart: 0.3 with both sounding, 0.1 with B alone,
    // 0.2 with A alone.
    mixer.openWave(QStringLiteral("A"), constantWave(QStringLiteral("a.wav"), 0.2f, 1.0));
    mixer.openWave(QStringLiteral("B"), constantWave(QStringLiteral("b.wav"), 0.1f, 1.0));
    mixer.play(QStringLiteral("A"));
    mixer.play(QStringLiteral("B"));
    EXPECT_FLOAT_EQ(render(mixer, 512)[10], 0.3f * kGain);

    EXPECT_TRUE(mixer.stop(QStringLiteral("A")));
    // The alias counts as stopped at once, though its fade is rendered only in the next block.
    EXPECT_FALSE(mixer.isPlaying(QStringLiteral("A")));
    EXPECT_FLOAT_EQ(render(mixer, 512)[kAfterFade * 2], 0.1f * kGain);
    EXPECT_TRUE(mixer.play(QStringLiteral("A"))) << "a stopped alias stays open";
    EXPECT_FLOAT_EQ(render(mixer, 512)[10], 0.3f * kGain);

    EXPECT_TRUE(mixer.close(QStringLiteral("B")));
    EXPECT_FALSE(mixer.isOpen(QStringLiteral("B")));
    EXPECT_FLOAT_EQ(render(mixer, 512)[kAfterFade * 2], 0.2f * kGain);
    EXPECT_FALSE(mixer.play(QStringLiteral("B")));
    EXPECT_FALSE(mixer.close(QStringLiteral("B"))) << "closing twice is only reported";

    mixer.closeAll();
    // The whole block is checked from its first sample: unlike stop and close, closeAll leaves no
    // fade behind.
    EXPECT_EQ(peak(render(mixer, 512)), 0.0f);
}

TEST_F(MixerTest, StopSilencesMidiAfterTheFade)
{
    // Four quarter notes last 2 s, so the silence checked below must come from stop and not from
    // the note's own end. The synthesizer's release must not be heard past the fade either.
    mixer.openSequencer(QStringLiteral("M"),
                        writeBytes(file(QStringLiteral("m.mid")), midiFile({{64, 4.0}})));
    mixer.play(QStringLiteral("M"));
    EXPECT_GT(peak(render(mixer, 4096)), 0.01f);
    mixer.stop(QStringLiteral("M"));
    EXPECT_EQ(peak(render(mixer, 512), kAfterFade * 2), 0.0f);
}

TEST_F(MixerTest, FourFullScaleSourcesDoNotClip)
{
    const QString aliases[] = {QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3"),
                               QStringLiteral("S4")};
    for (const QString &alias : aliases) {
        mixer.openWave(alias, constantWave(alias + QStringLiteral(".wav"), 1.0f, 0.1));
        mixer.play(alias);
    }
    const std::vector<float> out = render(mixer, 512);
    EXPECT_LT(peak(out), 1.0f);
    EXPECT_GT(peak(out), 0.95f);
    // Quiet sources are left untouched by the limiter.
    mixer.closeAll();
    mixer.openWave(QStringLiteral("S1"), constantWave(QStringLiteral("q.wav"), 0.5f, 0.1));
    mixer.play(QStringLiteral("S1"));
    // The first sample must already have its full level, so the gain lowered for the four loud
    // sources may not live on past closeAll. A release as gradual as after sounds that merely end
    // would fail here.
    EXPECT_FLOAT_EQ(render(mixer, 512)[0], 0.5f * kGain);
}

TEST_F(MixerTest, BufferPlaysAtOnceAtTheSpeechGainAndStopsAfterTheFade)
{
    // 0.25 s of speech-like samples at 22050 Hz.
    const std::vector<float> speech = tone(300, 0.25, 22050, 0.5f);
    mixer.playBuffer(QStringLiteral("speech"), speech, 22050);
    EXPECT_TRUE(mixer.isPlaying(QStringLiteral("speech")));
    const std::vector<float> out = renderUntilEnd(mixer, QStringLiteral("speech"), kRate);
    // 0.25 s is 12000 frames at 48 kHz, whatever the rate of the buffer; the tolerance covers the
    // edges left by resampling.
    EXPECT_NEAR(double(soundingFrames(out)), 12000.0, 16.0);
    EXPECT_NEAR(peak(out), 0.5f * sound::Mixer::speechGain(), 0.02f);

    // The fourth argument takes the place of the speech gain, so the same tone now peaks at its
    // own 0.5.
    mixer.playBuffer(QStringLiteral("speech"), speech, 22050, 1.0f);
    EXPECT_NEAR(peak(render(mixer, 1024)), 0.5f, 0.02f) << "an explicit gain";
    mixer.stop(QStringLiteral("speech"));
    EXPECT_FALSE(mixer.isPlaying(QStringLiteral("speech")));
    EXPECT_EQ(peak(render(mixer, 512), kAfterFade * 2), 0.0f);
}

TEST_F(MixerTest, LatencyKeepsAnEndedSoundPlayingUntilHeard)
{
    mixer.setOutputLatency(1024);
    // 0.005 s is 240 frames, so the first block of 512 already mixes the whole sound. With 1024
    // frames of latency it still counts as playing after 512 frames, and no longer after 512 +
    // 1024 = 1536.
    mixer.openWave(QStringLiteral("A"), constantWave(QStringLiteral("a.wav"), 0.2f, 0.005));
    mixer.play(QStringLiteral("A"));
    render(mixer, 512);
    EXPECT_TRUE(mixer.isPlaying(QStringLiteral("A"))) << "its samples are still on the way out";
    render(mixer, 1024);
    EXPECT_FALSE(mixer.isPlaying(QStringLiteral("A")));
}

struct CorruptCase {
    const char *name;
    const char *file;
    QByteArray bytes;
};

// WithParamInterface adds the parameter to the existing fixture; TestWithParam would bring in a
// second ::testing::Test base.
class CorruptFile : public MixerTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptFile, PlaysNothing)
{
    const CorruptCase &c = GetParam();
    const QString path = writeBytes(file(QLatin1String(c.file)), c.bytes);
    // The extension of the row's file picks the opener: .wav goes to openWave, anything else to
    // openSequencer.
    const bool opened = QString::fromLatin1(c.file).endsWith(QLatin1String(".wav"))
                            ? mixer.openWave(QStringLiteral("X"), path)
                            : mixer.openSequencer(QStringLiteral("X"), path);
    EXPECT_FALSE(opened);
    // A refused file leaves nothing to play on the alias, so play has to report failure too.
    EXPECT_FALSE(mixer.play(QStringLiteral("X")));
    EXPECT_EQ(peak(render(mixer, 2048)), 0.0f);
}

QByteArray waveHeaderOnly()
{
    // A RIFF/WAVE header whose data chunk claims samples that are not there.
    QByteArray b("RIFF");
    b += QByteArray::fromHex("24080000") + "WAVEfmt " +
         QByteArray::fromHex("100000000100010080bb000000770100020010") + "data" +
         QByteArray::fromHex("00080000");
    return b;
}

// TruncatedTrack keeps 30 bytes: 14 of file header, 8 of track header and the first 8 of the
// events, so the track ends before its stated length.
INSTANTIATE_TEST_SUITE_P(
    Mixer, CorruptFile,
    ::testing::Values(
        CorruptCase{.name = "RandomBytesWave",
                    .file = "noise.wav",
                    .bytes = QByteArray("\x13\x37garbage not a wave", 20)},
        CorruptCase{.name = "EmptyWave", .file = "empty.wav", .bytes = QByteArray()},
        CorruptCase{.name = "WaveWithoutSamples", .file = "hollow.wav", .bytes = waveHeaderOnly()},
        CorruptCase{.name = "TextAsMidi", .file = "text.mid", .bytes = QByteArray("this is not a MIDI file")},
        CorruptCase{.name = "MidiHeaderOnly",
                    .file = "header.mid",
                    .bytes = QByteArray::fromHex("4d546864000000060000000101e0")},
        CorruptCase{
            .name = "TruncatedTrack", .file = "cut.mid", .bytes = midiFile({{60, 1.0}, {64, 1.0}}).left(30)},
        CorruptCase{.name = "HugeHeaderLength",
                    .file = "long.mid",
                    .bytes = QByteArray::fromHex("4d546864ffffff000000000101e04d54726b00000004")}),
    [](const auto &p) { return std::string(p.param.name); });

// Float wave samples no sound can hold. NaN and infinities play as silence, huge values are held at
// the ceiling, so the output stays finite and inside full scale, and a sound mixed with them is
// still heard.
struct DamagedSampleCase {
    const char *name;
    float value;    // every sample of the damaged file
    bool alternate; // the sign flips from sample to sample
    int rate;       // 44100 goes through the resampler
    float expected; // the sample the file plays as; NaN when only the bounds are checked
};

class DamagedSamples : public MixerTest, public ::testing::WithParamInterface<DamagedSampleCase> {};

TEST_P(DamagedSamples, StayFiniteAndLeaveOtherSoundsAudible)
{
    const DamagedSampleCase &c = GetParam();
    // 0.1 s at the file's own rate, 4800 samples at 48 kHz or 4410 at 44.1 kHz, so the sound
    // outlasts the 2048 frames rendered either way.
    std::vector<float> damaged(static_cast<size_t>(c.rate / 10), c.value);
    if (c.alternate)
        for (size_t i = 1; i < damaged.size(); i += 2)
            damaged[i] = -damaged[i];
    ASSERT_TRUE(
        mixer.openWave(QStringLiteral("D"), writeWave(file(QStringLiteral("d.wav")), damaged, c.rate)));
    // This second sound shows whether damage spreads: a NaN added to 0.25 is NaN, so one damaged
    // sample let through would take this sound with it.
    ASSERT_TRUE(mixer.openWave(QStringLiteral("C"), constantWave(QStringLiteral("c.wav"), 0.25f, 0.1)));
    mixer.play(QStringLiteral("D"));
    mixer.play(QStringLiteral("C"));
    const std::vector<float> out = render(mixer, 2048);
    for (size_t i = 0; i < out.size(); ++i) {
        ASSERT_TRUE(std::isfinite(out[i])) << "sample " << i;
        ASSERT_LE(std::fabs(out[i]), 1.0f) << "sample " << i;
    }
    // NaN compares unequal even to itself, so this marker can be found with isnan but not with ==.
    if (std::isnan(c.expected))
        return;
    // Frame 1024 is clear of the resampler's edges.
    const float sum = kGain * (c.expected + 0.25f);
    // Up to the limiter's knee the mix is a plain sum and can be compared exactly: the Quiet row
    // gives kGain * (-0.5 + 0.25), the NaN rows kGain * 0.25. Samples 2048 and 2049 are the left
    // and right side of frame 1024.
    if (std::fabs(sum) <= 0.75f) {
        EXPECT_FLOAT_EQ(out[2048], sum);
        EXPECT_FLOAT_EQ(out[2049], sum);
    } else {
        // Past the limiter's knee, on the side of the sum.
        EXPECT_GT(out[2048] * std::copysign(1.0f, sum), 0.75f);
    }
}

// The alternating row uses 3e38 because the largest float is about 3.4e38: adding two such samples
// while resampling would overflow to infinity. Its flipping signs leave no steady level to expect,
// so only the bounds are checked there.
INSTANTIATE_TEST_SUITE_P(
    Mixer, DamagedSamples,
    ::testing::Values(
        DamagedSampleCase{.name = "NaN", .value = NAN, .alternate = false, .rate = kRate, .expected = 0.0f},
        DamagedSampleCase{
            .name = "NaNResampled", .value = NAN, .alternate = false, .rate = 44100, .expected = 0.0f},
        DamagedSampleCase{
            .name = "Infinity", .value = INFINITY, .alternate = false, .rate = kRate, .expected = 0.0f},
        DamagedSampleCase{.name = "MinusInfinityResampled",
                          .value = -INFINITY,
                          .alternate = false,
                          .rate = 44100,
                          .expected = 0.0f},
        DamagedSampleCase{.name = "Huge",
                          .value = 1e30f,
                          .alternate = false,
                          .rate = kRate,
                          .expected = sound::kSampleCeiling},
        DamagedSampleCase{.name = "HugeNegativeResampled",
                          .value = -1e30f,
                          .alternate = false,
                          .rate = 44100,
                          .expected = -sound::kSampleCeiling},
        DamagedSampleCase{.name = "HugeAlternatingResampled",
                          .value = 3e38f,
                          .alternate = true,
                          .rate = 44100,
                          .expected = NAN},
        DamagedSampleCase{
            .name = "LittleOver", .value = 2.0f, .alternate = false, .rate = kRate, .expected = 2.0f},
        DamagedSampleCase{
            .name = "Quiet", .value = -0.5f, .alternate = false, .rate = kRate, .expected = -0.5f}),
    [](const auto &p) { return std::string(p.param.name); });

TEST_F(MixerTest, GarbledMidiEventsDoNotCrashAndEnd)
{
    // Well-framed chunks around event bytes that make no sense.
    QByteArray track =
        QByteArray::fromHex("00f7ffffff7f90") + QByteArray(64, char(0xFF)) + QByteArray::fromHex("00ff2f00");
    QByteArray smf = QByteArray::fromHex("4d546864000000060000000101e0") + "MTrk";
    // The track length follows as four bytes, big-endian: three zeros and the size. The track has
    // 7 + 64 + 4 = 75 bytes; from 256 on, the size would no longer fit into the last byte.
    smf += char(0);
    smf += char(0);
    smf += char(0);
    smf += char(track.size());
    smf += track;
    // Refusing the file is as good as playing it. If it is taken, it must end within 5 s of sound,
    // or the last check finds it still playing.
    if (mixer.openSequencer(QStringLiteral("X"), writeBytes(file(QStringLiteral("garbled.mid")), smf))) {
        mixer.play(QStringLiteral("X"));
        renderUntilEnd(mixer, QStringLiteral("X"), 5 * kRate);
    }
    EXPECT_FALSE(mixer.isPlaying(QStringLiteral("X")));
}

TEST(SoundFont, TheFirstCandidateThatIsAFileWins)
{
    const QString folder = testsupport::tempFolder();
    // Four bytes make no usable font, so the choice cannot depend on loading one.
    const QString font = writeBytes(folder + QStringLiteral("/font.sf2"), QByteArray("RIFF"));
    const QString other = writeBytes(folder + QStringLiteral("/other.sf2"), QByteArray("RIFF"));
    const QString link = folder + QStringLiteral("/default-GM.sf2");
    const QString dangling = folder + QStringLiteral("/dangling.sf2");
    ASSERT_TRUE(QFile::link(font, link));
    // QFile::link takes the target first. This target is never created, so the link exists but
    // leads to no file.
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/gone.sf2"), dangling));
    QDir(folder).mkdir(QStringLiteral("dir.sf2"));
    const QString dir = folder + QStringLiteral("/dir.sf2");
    const QString missing = folder + QStringLiteral("/missing.sf2");
    struct Row {
        QStringList candidates;
        QString expected;
    };
    // A link is returned under its own path, not its target's. If no candidate is a file, the last
    // one is returned, as {missing, dir} shows, and an empty list gives an empty string.
    const Row rows[] = {
        {.candidates = {link, other}, .expected = link},
        {.candidates = {missing, other}, .expected = other},
        {.candidates = {dangling, other}, .expected = other},
        {.candidates = {dir, font}, .expected = font},
        {.candidates = {missing, dir}, .expected = dir},
        {.candidates = {}, .expected = QString()},
    };
    for (const Row &row : rows)
        EXPECT_EQ(sound::Mixer::firstSoundFont(row.candidates), row.expected)
            << row.candidates.join(u' ').toStdString();
    // Debian's link first, then TimGM6mb's own path.
    const QString debianLink = QStringLiteral("/usr/share/sounds/sf2/default-GM.sf2");
    // The expected path depends on the machine: the link where it leads to a file, otherwise
    // TimGM6mb's path, whether or not that exists.
    EXPECT_EQ(sound::Mixer::soundFontPath(), QFileInfo(debianLink).isFile()
                                                 ? debianLink
                                                 : QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"));
}

TEST(MidiCheck, AcceptsWellFramedFilesOnly)
{
    EXPECT_TRUE(sound::looksLikeMidi(midiFile({{60, 1.0}})));
    QByteArray twoTracks = midiFile({{60, 1.0}});
    // Bytes 10 and 11 of a MIDI header hold the track count, big-endian, so this announces two
    // tracks where the file has one.
    twoTracks[11] = 2;
    EXPECT_FALSE(sound::looksLikeMidi(twoTracks)) << "header promises a second track";
    QByteArray noDivision = midiFile({{60, 1.0}});
    // Bytes 12 and 13 hold the division, the number of ticks in a quarter note; with 0, event
    // times have no unit. The file is otherwise valid, so only this can cause the refusal.
    noDivision[12] = 0;
    noDivision[13] = 0;
    EXPECT_FALSE(sound::looksLikeMidi(noDivision));
}

} // namespace
