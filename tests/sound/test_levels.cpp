/*
 * Plays generated sounds through a Mixer, renders the mix into memory and measures the samples: a
 * sound cut while playing has to fade without a click, and the level may change only when a sum
 * passes full scale. Rendered audio is interleaved stereo, so frame f sits at samples f * 2 (left)
 * and f * 2 + 1 (right). For the fade, one Cut value drives both start and apply, and an uncut run
 * supplies the reference. The source waves have the mixer's own rate, so expected values need no
 * allowance for resampling.
 */
#include "SoundTestSupport.h"
#include "TestSupport.h"

#include "sound/Mixer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace soundtest;

namespace {

constexpr int kRate = 48000;
constexpr int kFadeFrames = sound::Mixer::fadeMs() * kRate / 1000;
// The fade is half a cosine: its steepest step is pi / 2 over its length, per unit of level.
const float kFadeSlope = float(M_PI / 2.0) / float(kFadeFrames);

// A value stands for both the kind of sound and the way it is cut. A new one needs a case in
// apply, and a branch in start unless it cuts a wave, which is what the final else opens.
enum class Cut { Stop, Close, ReplaceWave, StopBuffer, ReplaceBuffer, StopMidi, ReplaceMidi };

struct FadeCase {
    // Ends up in the generated test name, so it must be unique among the rows and hold only
    // letters, digits and underscores.
    const char *name;
    Cut cut;
};

class Fade : public ::testing::TestWithParam<FadeCase> {
protected:
    QString file(const QString &name) const { return m_folder + QLatin1Char('/') + name; }

    // Starts the row's sound on "A": full-scale constant level, or a MIDI note.
    void start(Cut cut)
    {
        const QString alias = QStringLiteral("A");
        if (cut == Cut::StopBuffer || cut == Cut::ReplaceBuffer) {
            // 1 s is 48000 frames, well past the 8192 the test renders, so the sound cannot end by
            // itself and pass for a cut. A buffer needs no play call; the opened files do.
            mixer.playBuffer(alias, constant(1.0f, 1.0, kRate), kRate, 1.0f);
        } else if (cut == Cut::StopMidi || cut == Cut::ReplaceMidi) {
            mixer.openSequencer(alias, writeBytes(file(QStringLiteral("note.mid")), midiFile({{69, 4.0}})));
            mixer.play(alias);
        } else {
            mixer.openWave(alias,
                           writeWave(file(QStringLiteral("one.wav")), constant(1.0f, 1.0, kRate), kRate));
            mixer.play(alias);
            waitDecoded(mixer, alias);
        }
    }
    void apply(Cut cut)
    {
        const QString alias = QStringLiteral("A");
        switch (cut) {
        case Cut::Stop:
        case Cut::StopBuffer:
        case Cut::StopMidi: mixer.stop(alias); break;
        case Cut::Close: mixer.close(alias); break;
        case Cut::ReplaceWave:
            // The replacement is pure silence on the same alias, so what is heard after the cut
            // can only be the old sound's tail.
            mixer.openWave(alias,
                           writeWave(file(QStringLiteral("zero.wav")), constant(0.0f, 0.5, kRate), kRate));
            mixer.play(alias);
            break;
        case Cut::ReplaceBuffer: mixer.playBuffer(alias, constant(0.0f, 0.5, kRate), kRate, 1.0f); break;
        case Cut::ReplaceMidi:
            // A rest before the next note: what is heard right after the cut is the old note.
            mixer.openSequencer(
                alias, writeBytes(file(QStringLiteral("rest.mid")), midiFile({{0, 1.0}, {72, 0.5}})));
            break;
        }
    }

    sound::Mixer mixer{kRate};
    const QString m_folder = testsupport::tempFolder();
};

// The sound is cut at its loudest sample (found by playing it uncut first): from there no step
// between two samples exceeds the sound's own steepest step plus the fade's, and it is silent
// within 10 ms.
TEST_P(Fade, NoStepBeyondTheFadeAndSilenceWithinTenMs)
{
    const Cut cut = GetParam().cut;
    // The search ends before frame 4096 and twice as many are rendered, so the fade's length after
    // the chosen frame still lies inside uncut.
    constexpr int kBefore = 4096;
    start(cut);
    const std::vector<float> uncut = render(mixer, 2 * kBefore);
    size_t at = 512;
    // Only a strictly louder sample moves the choice, so a constant level keeps frame 512.
    // Starting there also guarantees a frame before the cut for the at - 1 below.
    for (size_t f = 512; f < size_t(kBefore); ++f) {
        if (std::fabs(uncut[f * 2]) > std::fabs(uncut[at * 2]))
            at = f;
    }
    mixer.closeAll();

    start(cut);
    // The last frame rendered here is at - 1, so the first one the cut can touch is the peak
    // itself.
    std::vector<float> out = render(mixer, int(at));
    apply(cut);
    const std::vector<float> after = render(mixer, 2048);
    out.insert(out.end(), after.begin(), after.end());

    const float level = std::fabs(uncut[at * 2]);
    // A near-silent sample would meet the limits below without proving anything.
    ASSERT_GT(level, 0.05f);
    // A fading sample is sound times fade, so its step is at most the sound's own step plus the
    // level times the fade's step. Both ranges begin at at - 1 to take in the step across the cut.
    // For the constant waves own is 0, and the fade's slope alone sets the bound.
    const float own = largestStep(uncut, at - 1, at + size_t(kFadeFrames));
    EXPECT_LE(largestStep(out, at - 1, at + 2048), own + level * kFadeSlope * 1.01f + 1e-6f)
        << "cut at " << level;
    const size_t tenMs = size_t(kRate / 100);
    if (cut != Cut::ReplaceMidi) {
        EXPECT_EQ(peak(out, (at + tenMs) * 2), 0.0f);
    }
    // Catches a fade that is too short. Half a cosine stands at 0.5 half way; asking for 0.1
    // leaves room for a note whose wave is off its peak there.
    EXPECT_GT(std::fabs(out[(at + size_t(kFadeFrames) / 2) * 2]), 0.1f * level) << "still fading half way";
}

INSTANTIATE_TEST_SUITE_P(Mixer, Fade,
                         ::testing::Values(FadeCase{.name = "StopWave", .cut = Cut::Stop},
                                           FadeCase{.name = "CloseWave", .cut = Cut::Close},
                                           FadeCase{.name = "ReplaceWave", .cut = Cut::ReplaceWave},
                                           FadeCase{.name = "StopBuffer", .cut = Cut::StopBuffer},
                                           FadeCase{.name = "ReplaceBuffer", .cut = Cut::ReplaceBuffer},
                                           FadeCase{.name = "StopMidi", .cut = Cut::StopMidi},
                                           FadeCase{.name = "ReplaceMidi", .cut = Cut::ReplaceMidi}),
                         [](const auto &p) { return std::string(p.param.name); });

// Rows with untouched set return before amplitude and maxThdDb are read, so their zeros mean
// nothing.
struct LevelCase {
    const char *name;
    float a;
    double aHz;
    float b;
    double bHz;
    // The mix equals a + b sample for sample.
    bool untouched;
    // Otherwise, for one frequency: the fitted amplitude and the largest THD+N; for two: the
    // least amplitude of each.
    double amplitude;
    // Not read when the frequencies differ: with one sine fitted, the other tone would count as
    // distortion.
    double maxThdDb;
};

class Level : public ::testing::TestWithParam<LevelCase> {
protected:
    sound::Mixer mixer{kRate};
    const QString m_folder = testsupport::tempFolder();
};

TEST_P(Level, UnityGainAndALimiterOnlyAboveFullScale)
{
    const LevelCase &c = GetParam();
    const std::vector<float> a = tone(c.aHz, 1.0, kRate, c.a);
    const std::vector<float> b = tone(c.bHz, 1.0, kRate, c.b);
    mixer.openWave(QStringLiteral("S2"), writeWave(m_folder + QStringLiteral("/a.wav"), a, kRate));
    mixer.openWave(QStringLiteral("S3"), writeWave(m_folder + QStringLiteral("/b.wav"), b, kRate));
    mixer.play(QStringLiteral("S2"));
    mixer.play(QStringLiteral("S3"));
    waitDecoded(mixer, QStringLiteral("S2"));
    waitDecoded(mixer, QStringLiteral("S3"));
    // 0.9 s of tones lasting 1 s: neither ends within the render, and f stays inside a and b in
    // the comparison below.
    const std::vector<float> out = render(mixer, kRate * 9 / 10);

    EXPECT_LE(peak(out), 1.0f);
    if (c.untouched) {
        // TwoHalfScale reaches 0.5 + 0.5 = 1.0, so a sum of exactly full scale must still pass
        // unaltered.
        for (size_t f = 0; f < out.size() / 2; ++f)
            ASSERT_FLOAT_EQ(out[f * 2], a[f] + b[f]) << f;
        return;
    }
    EXPECT_GT(peak(out), 0.99f) << "brought to full scale, not below";
    // The steady part, after the first peak has set the gain.
    const SineFit fit = fitSine(out, c.aHz, kRate, kRate / 10, kRate * 9 / 10);
    // Tones of equal frequency add up to one sine, so a single fit describes the whole mix. At
    // full scale and in phase they sum to 2.0. Lowering the gain keeps the shape, with a residue
    // of at most -60 dB, a thousandth of the amplitude; flattening the tops would not.
    if (c.aHz == c.bHz) {
        EXPECT_NEAR(fit.amplitude, c.amplitude, 0.01);
        EXPECT_LE(fit.thdDb, c.maxThdDb);
    } else {
        // Both lowered alike, by no more than their sum's excess over full scale.
        EXPECT_GE(fit.amplitude, c.amplitude);
        EXPECT_NEAR(fitSine(out, c.bHz, kRate, kRate / 10, kRate * 9 / 10).amplitude, fit.amplitude, 0.005);
    }
}

INSTANTIATE_TEST_SUITE_P(Mixer, Level,
                         ::testing::Values(LevelCase{.name = "OneFullScale",
                                                     .a = 1.0f,
                                                     .aHz = 1000.0,
                                                     .b = 0.0f,
                                                     .bHz = 1000.0,
                                                     .untouched = true,
                                                     .amplitude = 0,
                                                     .maxThdDb = 0},
                                           LevelCase{.name = "TwoHalfScale",
                                                     .a = 0.5f,
                                                     .aHz = 1000.0,
                                                     .b = 0.5f,
                                                     .bHz = 1000.0,
                                                     .untouched = true,
                                                     .amplitude = 0,
                                                     .maxThdDb = 0},
                                           LevelCase{.name = "TwoFullScaleInPhase",
                                                     .a = 1.0f,
                                                     .aHz = 1000.0,
                                                     .b = 1.0f,
                                                     .bHz = 1000.0,
                                                     .untouched = false,
                                                     .amplitude = 0.999,
                                                     .maxThdDb = -60.0},
                                           // The sum peaks below 2, so each comes down by less than 6 dB.
                                           LevelCase{.name = "TwoFullScaleApart",
                                                     .a = 1.0f,
                                                     .aHz = 440.0,
                                                     .b = 1.0f,
                                                     .bHz = 660.0,
                                                     .untouched = false,
                                                     .amplitude = 0.5,
                                                     .maxThdDb = 0}),
                         [](const auto &p) { return std::string(p.param.name); });

TEST(LimiterRelease, AQuietSoundAfterALoudOneComesBackToUnity)
{
    sound::Mixer mixer(kRate);
    const QString folder = testsupport::tempFolder();
    // The two loud waves last 0.2 s, 9600 frames, while the quiet one fills the whole second
    // rendered.
    mixer.openWave(QStringLiteral("S1"),
                   writeWave(folder + QStringLiteral("/loud.wav"), constant(1.0f, 0.2, kRate), kRate));
    mixer.openWave(QStringLiteral("S2"),
                   writeWave(folder + QStringLiteral("/loud2.wav"), constant(1.0f, 0.2, kRate), kRate));
    mixer.openWave(QStringLiteral("S3"),
                   writeWave(folder + QStringLiteral("/quiet.wav"), constant(0.3f, 1.0, kRate), kRate));
    for (const char *alias : {"S1", "S2", "S3"})
        mixer.play(QLatin1String(alias));
    for (const char *alias : {"S1", "S2", "S3"})
        waitDecoded(mixer, QLatin1String(alias));
    const std::vector<float> out = render(mixer, kRate);
    EXPECT_NEAR(out[kRate / 10 * 2], 0.999f, 1e-3f) << "2.3 limited to full scale";
    EXPECT_FLOAT_EQ(out[kRate * 3 / 4 * 2], 0.3f) << "released after the loud part";
    // The range starts at frame 9600, the first without the loud waves, so their drop is not
    // counted. With 2.3 held at 0.999 the gain is about 0.434: the quiet 0.3 then comes out near
    // 0.130 and has to climb back in steps of at most 0.001.
    EXPECT_LE(largestStep(out, kRate / 5, kRate), 1e-3f) << "released gradually";
}

} // namespace
