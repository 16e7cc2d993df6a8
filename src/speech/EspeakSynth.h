#pragma once

#include "speech/VoiceSettings.h"

#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

// espeak-ng with the Japanese voice, synthesising synchronously into a buffer. espeak-ng keeps
// global state and cannot be started again once terminated, so there is one instance per process,
// opened once; synthesize() serialises callers from any thread.
class EspeakSynth {
public:
    static EspeakSynth &shared();
    ~EspeakSynth();
    EspeakSynth(const EspeakSynth &) = delete;
    EspeakSynth &operator=(const EspeakSynth &) = delete;

    // Loads the data folder (empty: the installed one) and the voice "ja"; false when either is
    // missing.
    bool open(const QString &dataFolder = QString());
    bool isOpen() const { return m_open; }
    int sampleRate() const { return m_sampleRate; }
    // True when the voice was taken from its file (lang/jpx/ja) rather than found by its name.
    bool voiceChosenByFile() const { return m_voiceByFile; }

    // Synthesises kana text into mono float samples at sampleRate(). cancelled() is polled between
    // chunks; when it turns true synthesis ends early and the result is empty. espeak-ng saturates
    // its own output above about 110 % volume, so it is asked for at most kMaxEngineVolume and the
    // rest of the volume is applied to the samples, whose peaks the mixer's limiter then holds.
    static constexpr int kMaxEngineVolume = 100;
    std::vector<float> synthesize(const QString &kana, const VoiceSettings &voice,
                                  const std::function<bool()> &cancelled = {});

    // espeak-ng's phonemes for text in the Japanese voice, as its "-x" option shows them (with
    // ipa, in the IPA as "--ipa" shows them). A part read in another language is marked with that
    // language's name in brackets: "(en)".
    QString phonemes(const QString &text, bool ipa = false);
    // True when espeak-ng reads all of text in the Japanese voice, switching to no other language.
    bool readsAsJapanese(const QString &text) { return !phonemes(text).contains(QLatin1Char('(')); }

private:
    EspeakSynth() = default;
    std::mutex m_mutex;
    QString m_dataFolder;
    bool m_open = false;
    bool m_voiceByFile = false;
    int m_sampleRate = 22050;
};
