// announce_check [--check] [DEMO_FOLDER [CAPTURE.wav]]: plays the demo route's announcements (1tp.csv) as the
// demo settings do (the sound chosen by the line's flag, played to its end on S3, then the
// sentence), through a mixer that this program pulls itself, as the audio output would.
//
// It reports, for the chimes and for the speech, the gated RMS level (400 ms windows every 100 ms,
// gated at -70 dBFS and then 10 dB below the ungated mean, unweighted), and the largest step
// between two samples around a "■" pressed at the loudest sample of each sentence and of each
// chime, against the largest step of the uncut sound over the same samples. With a second
// argument the whole capture is written as a 48 kHz stereo float WAV. With --check it fails
// (exit 1) when the speech is more than 3 dB from the chimes or a cut steps further than the
// sound's own steepest step plus the fade's.
#include "sound/Mixer.h"
#include "speech/JapaneseSpeech.h"
#include "tapefile/TapeFile.h"

#include <QCoreApplication>
#include <QFile>

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 512;

// Mixes until alias has ended (at most maxFrames) and appends what was mixed. This mixes faster
// than an output would pull, so it first lets the file's decoding finish.
void renderUntilEnd(sound::Mixer &mixer, const QString &alias, std::vector<float> &out, int maxFrames)
{
    while (!mixer.decodedToEnd(alias))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    float block[kBlock * 2];
    for (int done = 0; done < maxFrames && mixer.isPlaying(alias); done += kBlock) {
        mixer.mix(block, kBlock);
        out.insert(out.end(), block, block + kBlock * 2);
    }
}

void renderFrames(sound::Mixer &mixer, int frames, std::vector<float> &out)
{
    float block[kBlock * 2];
    while (frames > 0) {
        const int n = std::min(frames, kBlock);
        mixer.mix(block, n);
        out.insert(out.end(), block, block + n * 2);
        frames -= n;
    }
}

// Mean square of the left channel over [from, to) frames.
double meanSquare(const std::vector<float> &s, size_t from, size_t to)
{
    double sum = 0;
    for (size_t f = from; f < to; ++f)
        sum += double(s[f * 2]) * double(s[f * 2]);
    return to > from ? sum / double(to - from) : 0.0;
}

double db(double power)
{
    return power > 0 ? 10.0 * std::log10(power) : -200.0;
}

// Collects the 400 ms windows of several sounds and gates them as a whole.
struct GatedLevel {
    std::vector<double> windows;
    void add(const std::vector<float> &s)
    {
        const size_t frames = s.size() / 2, window = kRate * 4 / 10, hop = kRate / 10;
        if (frames < window) {
            windows.push_back(meanSquare(s, 0, frames));
            return;
        }
        for (size_t at = 0; at + window <= frames; at += hop)
            windows.push_back(meanSquare(s, at, at + window));
    }
    double dbfs() const
    {
        std::vector<double> kept;
        for (double w : windows)
            if (db(w) > -70.0)
                kept.push_back(w);
        if (kept.empty())
            return -200.0;
        double mean = 0;
        for (double w : kept)
            mean += w;
        mean /= double(kept.size());
        double sum = 0;
        size_t n = 0;
        for (double w : kept)
            if (db(w) > db(mean) - 10.0) {
                sum += w;
                ++n;
            }
        // RMS of a full-scale sine reads -3 dBFS.
        return db(sum / double(n));
    }
};

// Largest |s[i+1] - s[i]| of the left channel over frames [from, to).
float largestStep(const std::vector<float> &s, size_t from, size_t to)
{
    float step = 0;
    for (size_t f = from; f + 1 < to && f + 1 < s.size() / 2; ++f)
        step = std::max(step, std::fabs(s[(f + 1) * 2] - s[f * 2]));
    return step;
}

size_t loudestFrame(const std::vector<float> &s)
{
    size_t best = 0;
    for (size_t f = 0; f < s.size() / 2; ++f)
        if (std::fabs(s[f * 2]) > std::fabs(s[best * 2]))
            best = f;
    return best;
}

struct Cut {
    float cut = 0;   // largest step from the sample before the cut to 20 ms after
    float uncut = 0; // the same samples without the cut
    float level = 0; // the sample the cut came at
    // What a fade allows: the sound's own steps plus half a cosine over the fade from level.
    bool clean() const
    {
        const float fadeFrames = float(sound::Mixer::fadeMs() * kRate / 1000);
        return cut <= uncut + level * float(M_PI / 2.0) / fadeFrames * 1.01f + 1e-6f;
    }
};

// Plays a sound twice: once whole, once stopped at its loudest sample by stop().
template <typename Start, typename Stop>
Cut measureCut(sound::Mixer &mixer, const QString &alias, Start start, Stop stop)
{
    std::vector<float> whole;
    start();
    renderUntilEnd(mixer, alias, whole, 60 * kRate);
    const size_t at = loudestFrame(whole);
    std::vector<float> cut;
    start();
    while (!mixer.decodedToEnd(alias))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    renderFrames(mixer, int(at), cut);
    stop();
    renderFrames(mixer, kRate / 50, cut);
    mixer.closeAll();
    return {largestStep(cut, at - 1, at + kRate / 50), largestStep(whole, at - 1, at + kRate / 50),
            std::fabs(whole[at * 2])};
}

bool writeCapture(const QString &path, const std::vector<float> &stereo)
{
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    sf_writef_float(file, stereo.data(), sf_count_t(stereo.size() / 2));
    return sf_close(file) == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool check = args.removeAll(QStringLiteral("--check")) > 0;
    const QString folder = !args.isEmpty() ? args[0] : QStringLiteral(MIRATOS_DEMO_DIR);
    QFile tape(folder + QStringLiteral("/1tp.csv"));
    if (!tape.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "announce_check: cannot read %s\n", qPrintable(tape.fileName()));
        return 2;
    }
    const tapefile::ReadResult lines = tapefile::read(tape.readAll());
    const QString sounds[] = {folder + QStringLiteral("/sounds/chime_route.wav"),
                              folder + QStringLiteral("/sounds/chime_step.wav"),
                              folder + QStringLiteral("/sounds/melody.mid")};

    sound::Mixer mixer(kRate);
    const QString speechAlias = QStringLiteral("speech");
    const QString soundAlias = QStringLiteral("S3");
    auto speech = JapaneseSpeech::create(SpeechOutput{});
    if (!lines.ok || !speech) {
        std::fprintf(stderr, "announce_check: no announcements or no speech engine\n");
        return 2;
    }

    std::vector<float> capture;
    GatedLevel chimes, voice;
    float chimePeak = 0, voicePeak = 0;
    Cut worstVoiceCut, worstChimeCut;
    bool clean = true;
    for (const TapeLine &line : lines.lines) {
        const int flag = line.SoundFlag;
        const bool wave = flag == 1 || flag == 2;
        if (flag >= 1 && flag <= 3) {
            const QString &path = sounds[flag - 1];
            const bool opened =
                wave ? mixer.openWave(soundAlias, path) : mixer.openSequencer(soundAlias, path);
            if (opened) {
                std::vector<float> part;
                mixer.play(soundAlias);
                renderUntilEnd(mixer, soundAlias, part, 60 * kRate);
                if (wave) {
                    chimes.add(part);
                    for (float v : part)
                        chimePeak = std::max(chimePeak, std::fabs(v));
                }
                capture.insert(capture.end(), part.begin(), part.end());
            }
        }
        const std::vector<float> samples = speech->synthesizeNow(line.Text);
        std::vector<float> part;
        mixer.playBuffer(speechAlias, samples, speech->sampleRate());
        renderUntilEnd(mixer, speechAlias, part, 60 * kRate);
        voice.add(part);
        for (float v : part)
            voicePeak = std::max(voicePeak, std::fabs(v));
        capture.insert(capture.end(), part.begin(), part.end());

        const Cut c = measureCut(
            mixer, speechAlias, [&] { mixer.playBuffer(speechAlias, samples, speech->sampleRate()); },
            [&] { mixer.stop(speechAlias); });
        clean = clean && c.clean();
        if (c.cut > worstVoiceCut.cut)
            worstVoiceCut = c;
    }
    for (int i = 0; i < 2; ++i) {
        const Cut c = measureCut(
            mixer, soundAlias,
            [&] {
                mixer.openWave(soundAlias, sounds[i]);
                mixer.play(soundAlias);
            },
            [&] { mixer.stop(soundAlias); });
        clean = clean && c.clean();
        if (c.cut > worstChimeCut.cut)
            worstChimeCut = c;
    }

    const double chimeDb = chimes.dbfs(), voiceDb = voice.dbfs();
    std::printf("chimes  gated RMS %6.1f dBFS  peak %5.3f\n", chimeDb, double(chimePeak));
    std::printf("speech  gated RMS %6.1f dBFS  peak %5.3f\n", voiceDb, double(voicePeak));
    std::printf("speech - chimes   %+5.1f dB\n", voiceDb - chimeDb);
    std::printf("stop at the loudest sample, largest step (uncut in brackets): speech %.3f (%.3f), "
                "chime %.3f (%.3f)\n",
                double(worstVoiceCut.cut), double(worstVoiceCut.uncut), double(worstChimeCut.cut),
                double(worstChimeCut.uncut));
    if (args.size() > 1 && !writeCapture(args[1], capture)) {
        std::fprintf(stderr, "announce_check: cannot write %s\n", qPrintable(args[1]));
        return 1;
    }
    if (check && (std::fabs(voiceDb - chimeDb) > 3.0 || !clean)) {
        std::fprintf(stderr, "announce_check: speech more than 3 dB from the chimes, or a click at a cut\n");
        return 1;
    }
    return 0;
}
