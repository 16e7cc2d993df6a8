// gensounds <folder>: writes the demo sounds into <folder>.
//   chime_route.wav  two-tone chime for route setting (high, then low)
//   click.wav        a short key click
//   chime_step.wav   three rising tones for stepping to the next stop
//   melody.mid       a short melody for the sequencer (vibraphone, format 0)
#include "MiratosVersion.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr double kPi = 3.14159265358979323846;

double midiToHz(int note)
{
    // Note 69 is 440 Hz and 12 notes double the frequency: 76 gives 440 * 2^(7/12), about 659.3
    // Hz.
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// Adds a bell-like tone: a few partials with an exponential decay and a 5 ms attack.
void addBell(std::vector<float> &out, double startS, double hz, double lengthS, double amplitude,
             double decayS)
{
    // ratio multiplies the frequency and also speeds up the decay, so the higher partials die away
    // first.
    struct Partial {
        double ratio, level;
    };
    const Partial partials[] = {{1.0, 1.0}, {2.0, 0.35}, {3.0, 0.15}, {4.2, 0.06}};
    const auto first = static_cast<size_t>(startS * kRate);
    const auto count = static_cast<size_t>(lengthS * kRate);
    // Only ever lengthens the buffer; samples of earlier bells stay, which lets a new bell start
    // while another still rings.
    if (out.size() < first + count)
        out.resize(first + count, 0.0f);
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / kRate;
        const double attack = std::min(1.0, t / 0.005);
        // Fades the last 20 ms, 960 samples, down to 1/960, so that a bell cut off before it has
        // decayed does not end in a click.
        const double release = std::min(1.0, double(count - i) / (0.02 * kRate));
        double v = 0.0;
        for (const Partial &p : partials)
            v += p.level * std::exp(-t * p.ratio / decayS) * std::sin(2.0 * kPi * hz * p.ratio * t);
        // 1.56 is the sum of the partial levels (1.0 + 0.35 + 0.15 + 0.06), which keeps a single
        // bell within amplitude. It is added to what is there, so overlapping bells sum.
        out[first + i] += static_cast<float>(amplitude * attack * release * v / 1.56);
    }
}

std::vector<float> routeChime()
{
    std::vector<float> s;
    addBell(s, 0.0, midiToHz(76), 1.0, 0.8, 0.45); // E5
    // Starts at sample 21600, while the first bell still has 0.55 s to run; the whole chime lasts
    // 0.45 + 1.4 = 1.85 s.
    addBell(s, 0.45, midiToHz(72), 1.4, 0.8, 0.6); // C5
    return s;
}

std::vector<float> stepChime()
{
    std::vector<float> s;
    addBell(s, 0.0, midiToHz(84), 0.8, 0.7, 0.3);  // C6
    addBell(s, 0.22, midiToHz(88), 0.8, 0.7, 0.3); // E6
    addBell(s, 0.44, midiToHz(91), 1.0, 0.7, 0.4); // G6
    return s;
}

std::vector<float> click()
{
    std::vector<float> s(static_cast<size_t>(0.03 * kRate));
    // A fixed seed makes the click the same on every run.
    uint32_t noise = 12345;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on.
        noise = noise * 1664525u + 1013904223u;
        // Drops the weak low 8 bits and maps the remaining 24 to the range from -1 up to, but not
        // including, 1.
        const double n = double(noise >> 8) / double(1u << 24) * 2.0 - 1.0;
        // The two parts peak at 0.6 and 0.25, so the sum stays below full scale. By the end, at 30
        // ms, the tone has decayed to e^-7.5 of its start and needs no fade.
        const double v =
            0.6 * std::sin(2.0 * kPi * 1800.0 * t) * std::exp(-t / 0.004) + 0.25 * n * std::exp(-t / 0.0015);
        s[i] = static_cast<float>(v);
    }
    return s;
}

bool writeWave(const std::string &path, const std::vector<float> &samples)
{
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return false;
    // Counts frames, which equal samples because the file is mono. The library converts the floats
    // to 16 bits, with 1.0 as full scale.
    const sf_count_t written = sf_writef_float(file, samples.data(), sf_count_t(samples.size()));
    // sf_close stands first so that the file is closed even after a short write.
    return sf_close(file) == 0 && written == sf_count_t(samples.size());
}

void putVarLen(std::vector<uint8_t> &out, uint32_t value)
{
    // 32 bits in groups of 7 need at most 5 bytes.
    uint8_t bytes[5];
    int n = 0;
    // Runs at least once, so that 0 still gives one byte.
    do {
        bytes[n++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value);
    // The groups were collected lowest first and go out highest first, with the top bit set on all
    // but the last: 240 becomes 0x81 0x70.
    while (n--)
        out.push_back(static_cast<uint8_t>(bytes[n] | (n ? 0x80 : 0)));
}

void putBe(std::vector<uint8_t> &out, uint32_t value, int bytes)
{
    // Highest byte first: 480 in 2 bytes is 0x01 0xE0.
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Format 0, 480 ticks per quarter note, 120 beats per minute.
std::vector<uint8_t> melody()
{
    constexpr int kTicks = 480;
    struct Note {
        int key;
        double beats;
    };
    const Note notes[] = {{72, 0.5}, {76, 0.5}, {79, 0.5}, {84, 1.0}, {79, 0.5},
                          {81, 0.5}, {77, 0.5}, {74, 0.5}, {72, 2.0}};
    std::vector<uint8_t> track;
    const uint8_t tempo[] = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
    track.insert(track.end(), std::begin(tempo), std::end(tempo));
    const uint8_t program[] = {0x00, 0xC0, 11}; // vibraphone
    track.insert(track.end(), std::begin(program), std::end(program));
    for (const Note &n : notes) {
        const auto length = static_cast<uint32_t>(n.beats * kTicks);
        // No gap: each note starts on the tick where the one before ended. The time before its
        // note-off is the length, 240 ticks for half a beat.
        putVarLen(track, 0);
        track.insert(track.end(), {0x90, static_cast<uint8_t>(n.key), 96});
        putVarLen(track, length);
        track.insert(track.end(), {0x80, static_cast<uint8_t>(n.key), 64});
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});

    std::vector<uint8_t> smf = {'M', 'T', 'h', 'd'};
    putBe(smf, 6, 4);
    putBe(smf, 0, 2);
    putBe(smf, 1, 2);
    putBe(smf, kTicks, 2);
    smf.insert(smf.end(), {'M', 'T', 'r', 'k'});
    // The chunk length precedes the data, which is why the track is built in its own buffer first.
    putBe(smf, static_cast<uint32_t>(track.size()), 4);
    smf.insert(smf.end(), track.begin(), track.end());
    return smf;
}

bool writeBytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    // If the open failed, the write does nothing and the stream still tests false here. The flush
    // brings out write errors that would otherwise surface only in the destructor, unseen.
    return bool(out.flush());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(MIRATOS_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("デモ用の音 (WAV と MIDI) をフォルダに書きます"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FOLDER"), QStringLiteral("書き出すフォルダ"));
    // Handles --help, --version and unknown options by itself and exits the program for them.
    parser.process(app);
    if (parser.positionalArguments().size() != 1) {
        std::fprintf(stderr, "%s", qPrintable(parser.helpText()));
        return 2;
    }
    const std::filesystem::path folder(parser.positionalArguments().first().toStdString());
    std::error_code ec;
    // With ec it reports errors without throwing; a folder that could not be made shows up as a
    // failed write below.
    std::filesystem::create_directories(folder, ec);
    // Stops at the first failure; files already written remain.
    const bool ok = writeWave((folder / "chime_route.wav").string(), routeChime()) &&
                    writeWave((folder / "click.wav").string(), click()) &&
                    writeWave((folder / "chime_step.wav").string(), stepChime()) &&
                    writeBytes((folder / "melody.mid").string(), melody());
    if (!ok) {
        std::fprintf(stderr, "gensounds: cannot write into %s\n", folder.string().c_str());
        return 1;
    }
    return 0;
}
