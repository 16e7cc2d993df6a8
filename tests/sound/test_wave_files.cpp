/*
 * Writes wave files to a temporary folder, opens them in a Mixer and judges the samples it renders
 * and the memory it takes. A test opens a file under an alias, plays the alias, then renders. The
 * first group varies the rate and channel count in the header, the next bounds what a long file
 * may hold, and the last compares streamed output with a conversion made in one piece. Rendered
 * sound is interleaved stereo, so a frame takes two floats.
 */
#include "SoundTestSupport.h"
#include "TestSupport.h"

#include "sound/Mixer.h"
#include "sound/Sources.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace soundtest;

namespace {

constexpr int kRate = 48000;
// What opening and decoding a short file may hold beyond a small multiple of its size: the first
// quarter second and the ring of a streamed file.
constexpr qint64 kAllowance = 1 << 20;

struct HeaderCase {
    const char *name;
    int rate;
    int channels;
    bool plays;
};

class WaveHeader : public ::testing::TestWithParam<HeaderCase> {
protected:
    sound::Mixer mixer{kRate};
    const QString m_folder = testsupport::tempFolder();
};

// 8000 samples of 16 bits behind a header that claims the row's rate and channel count.
TEST_P(WaveHeader, PlaysWithinBoundsOrStaysSilentInLittleMemory)
{
    const HeaderCase &c = GetParam();
    constexpr int kDataBytes = 16000;
    const QByteArray bytes = pcmWave(c.rate, c.channels, 16, kDataBytes);
    const QString path = writeBytes(m_folder + QStringLiteral("/header.wav"), bytes);
    const QString alias = QStringLiteral("X");

    // The peak is reset and the baseline taken once the mixer and the file's bytes exist, so
    // neither counts as memory used by opening.
    resetAllocationPeak();
    const qint64 before = liveAllocatedBytes();
    const bool opened = mixer.openWave(alias, path);
    if (opened) {
        mixer.play(alias);
        // The peak is read only after this wait; read earlier, it could miss what decoding
        // allocates.
        waitDecoded(mixer, alias);
    }
    const qint64 used = peakAllocatedBytes() - before;
    EXPECT_EQ(opened, c.plays);
    EXPECT_LE(used, 4 * qint64(bytes.size()) + kAllowance);

    // Returning early also keeps the divisions below from meeting a rate or channel count of 0.
    if (!c.plays) {
        EXPECT_FALSE(mixer.isOpen(alias));
        EXPECT_FALSE(mixer.play(alias));
        EXPECT_EQ(peak(render(mixer, 2048)), 0.0f);
        return;
    }
    const std::vector<float> out = renderUntilEnd(mixer, alias, 10 * kRate);
    // Integer division drops an incomplete last frame: 6 channels give 8000 / 6 = 1333 frames,
    // which at 8 kHz become 7998 at 48 kHz, with a tolerance of about 80 + 64.
    const double frames = double(kDataBytes / 2 / c.channels) * kRate / c.rate;
    EXPECT_NEAR(double(soundingFrames(out)), frames, frames * 0.01 + 64);
    EXPECT_GT(peak(out), 0.1f);
}

// Rates 3999 and 4000 pin the lower limit exactly; the upper one is only held between 384000 and
// 400000, and the channel limit between 6 and 100.
INSTANTIATE_TEST_SUITE_P(
    Mixer, WaveHeader,
    ::testing::Values(HeaderCase{.name = "Rate0", .rate = 0, .channels = 1, .plays = false},
                      HeaderCase{.name = "Rate1", .rate = 1, .channels = 1, .plays = false},
                      HeaderCase{.name = "Rate100", .rate = 100, .channels = 1, .plays = false},
                      HeaderCase{.name = "Rate3999", .rate = 3999, .channels = 1, .plays = false},
                      HeaderCase{.name = "Rate4k", .rate = 4000, .channels = 1, .plays = true},
                      HeaderCase{.name = "Rate8k", .rate = 8000, .channels = 1, .plays = true},
                      HeaderCase{.name = "Rate96k", .rate = 96000, .channels = 1, .plays = true},
                      HeaderCase{.name = "Rate384k", .rate = 384000, .channels = 1, .plays = true},
                      HeaderCase{.name = "Rate400k", .rate = 400000, .channels = 1, .plays = false},
                      HeaderCase{.name = "Channels0", .rate = 8000, .channels = 0, .plays = false},
                      HeaderCase{.name = "Channels1", .rate = 8000, .channels = 1, .plays = true},
                      HeaderCase{.name = "Channels2", .rate = 8000, .channels = 2, .plays = true},
                      HeaderCase{.name = "Channels6", .rate = 8000, .channels = 6, .plays = true},
                      HeaderCase{.name = "Channels100", .rate = 8000, .channels = 100, .plays = false}),
    [](const auto &p) { return std::string(p.param.name); });

class LongWave : public ::testing::Test {
protected:
    sound::Mixer mixer{kRate};
    const QString m_folder = testsupport::tempFolder();
};

// Two minutes at 8 kHz would be 46 MB decoded at 48 kHz stereo; streamed it holds a few seconds.
TEST_F(LongWave, IsDecodedAheadInBoundedMemory)
{
    constexpr int kSeconds = 120;
    const QByteArray bytes = pcmWave(8000, 1, 16, kSeconds * 8000 * 2);
    const QString path = writeBytes(m_folder + QStringLiteral("/long.wav"), bytes);
    const QString alias = QStringLiteral("L");
    resetAllocationPeak();
    const qint64 before = liveAllocatedBytes();
    ASSERT_TRUE(mixer.openWave(alias, path));
    mixer.play(alias);
    const std::vector<float> out = renderPaced(mixer, alias, 2 * kRate);
    // With 2 of 120 seconds rendered, decoding must not have reached the end, as it would have if
    // the file were decoded whole on opening.
    EXPECT_TRUE(mixer.isPlaying(alias));
    EXPECT_FALSE(mixer.decodedToEnd(alias));
    // The test's own two seconds of output are counted too.
    const qint64 used = peakAllocatedBytes() - before - qint64(out.size() * sizeof(float));
    // The file has 1.92 MB of samples, so the limit is about 3 MB, far below a full decode.
    EXPECT_LE(used, qint64(bytes.size()) + kAllowance);
    // The offset counts floats: 2 * kRate skips 96000 of them, which is 48000 frames or one
    // second.
    EXPECT_GT(peak(out, 2 * kRate), 0.1f) << "the second second sounds";
}

struct StreamCase {
    const char *name;
    int fileRate;
    double seconds;
};

// WithParamInterface adds the row without a second ::testing::Test base, which TestWithParam would
// bring in beside the one from LongWave.
class StreamedWave : public LongWave, public ::testing::WithParamInterface<StreamCase> {};

// What is played, across the end of the first part and when played again, is the file converted
// in one piece.
TEST_P(StreamedWave, PlaysTheWholeConversionAndAgainFromTheStart)
{
    const StreamCase &c = GetParam();
    const std::vector<float> mono = tone(440.0, c.seconds, c.fileRate, 0.7f);
    const QString path = writeWave(m_folder + QStringLiteral("/tone.wav"), mono, c.fileRate);
    const std::vector<float> expected =
        sound::resampleStereo(sound::toStereo(mono.data(), qsizetype(mono.size()), 1), c.fileRate, kRate);
    const QString alias = QStringLiteral("T");
    ASSERT_TRUE(mixer.openWave(alias, path));
    // The second round plays without opening again, so it fails if the alias does not go back to
    // its first frame.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        mixer.play(alias);
        // The extra 1024 frames give a tail past the conversion, which must be silent.
        const std::vector<float> out = renderPaced(mixer, alias, int(expected.size() / 2) + 1024);
        size_t worst = 0;
        // Only the largest difference is kept, so a shifted output gives one failure message
        // instead of one for nearly every sample.
        for (size_t i = 0; i < expected.size(); ++i) {
            if (std::fabs(out[i] - expected[i]) > std::fabs(out[worst] - expected[worst]))
                worst = i;
        }
        EXPECT_NEAR(out[worst], expected[worst], 1e-4) << "frame " << worst / 2;
        EXPECT_EQ(peak(out, expected.size()), 0.0f);
        render(mixer, 1024);
        EXPECT_FALSE(mixer.isPlaying(alias));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Mixer, StreamedWave,
    ::testing::Values(StreamCase{.name = "Resampled", .fileRate = 44100, .seconds = 2.0},
                      StreamCase{.name = "SameRate", .fileRate = 48000, .seconds = 2.0},
                      StreamCase{.name = "LongerThanItsRing", .fileRate = 48000, .seconds = 6.0}),
    [](const auto &p) { return std::string(p.param.name); });

} // namespace
