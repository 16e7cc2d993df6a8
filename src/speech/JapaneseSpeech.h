#pragma once

#include "speech/EspeakSynth.h"
#include "speech/KanaReader.h"
#include "speech/ReadingFrontEnd.h"
#include "speech/ReadingTable.h"
#include "speech/SpeechEngine.h"
#include "speech/VoiceSettings.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class VoiceDialog;

// Where synthesised speech goes: a mixer source of its own, so that stopping is immediate.
struct SpeechOutput {
    std::function<void(std::vector<float> samples, int sampleRate)> play;
    std::function<void()> stop;
};

// Japanese text-to-speech: the reading front end (the user's reading table, numbers, bus words,
// then MeCab) turns the sentence into kana, espeak-ng speaks the kana into a buffer on a worker
// thread, and the buffer plays through SpeechOutput on the UI thread.
class JapaneseSpeech : public QObject, public SpeechEngine {
    Q_OBJECT
public:
    struct Paths {
        QString dictionaryFolder = KanaReader::defaultDictionaryFolder();
        QString espeakDataFolder; // empty: the installed data
        QString voiceSettingsFile = VoiceSettings::defaultPath();
        QString readingTableFile = ReadingTable::defaultPath();
    };

    // Loads the dictionary and the voice once; nullptr when either is missing.
    static std::unique_ptr<JapaneseSpeech> create(SpeechOutput output, const Paths &paths);
    static std::unique_ptr<JapaneseSpeech> create(SpeechOutput output)
    {
        return create(std::move(output), Paths());
    }
    ~JapaneseSpeech() override;

    void Speak(const QString &sentence) override;
    void Stop() override;
    qint32 Status() const override { return m_status; }
    void ShowVoiceDialog(QWidget *parent, const QString &title) override;

    // The kana handed to espeak-ng for sentence.
    QString reading(const QString &sentence) const { return m_frontEnd.kana(sentence); }
    ReadingTable readingTable() const { return m_frontEnd.table(); }
    ReadingTable::LoadResult readingTableState() const { return m_tableState; }
    const QString &readingTableFile() const { return m_paths.readingTableFile; }
    const VoiceSettings &voice() const { return m_voice; }
    VoiceSettings::LoadResult voiceFileState() const { return m_voiceState; }
    const QString &voiceSettingsFile() const { return m_paths.voiceSettingsFile; }

    // Takes the reading table from a voice dialog the user accepted and saves it, if the user
    // changed it.
    void applyReadingTable(VoiceDialog &dialog);

    // Synthesises without playing (used by tests and the benchmark); runs on the caller's thread.
    std::vector<float> synthesizeNow(const QString &sentence);
    int sampleRate() const { return m_synth.sampleRate(); }

signals:
    // Emitted on the UI thread when a sentence's audio has been handed to the output.
    void started(quint64 generation);

private:
    JapaneseSpeech(SpeechOutput output, const Paths &paths);
    void run();
    // A request handed to the worker, and its result back (platform::beginHandedWork).
    void handOut();
    void handedBack();
    void speakWith(const QString &sentence, const VoiceSettings &voice, std::optional<ReadingTable> table);

    struct Request {
        quint64 generation;
        QString text;
        VoiceSettings voice;
        std::optional<ReadingTable> table; // none: the engine's own
    };

    SpeechOutput m_output;
    Paths m_paths;
    KanaReader m_reader;
    ReadingFrontEnd m_frontEnd{m_reader};
    ReadingTable::LoadResult m_tableState = ReadingTable::LoadResult::Missing;
    EspeakSynth &m_synth = EspeakSynth::shared();
    VoiceSettings m_voice;
    VoiceSettings::LoadResult m_voiceState = VoiceSettings::LoadResult::Missing;
    qint32 m_status = 0;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Request> m_pending;
    bool m_quit = false;
    std::atomic<quint64> m_generation{0};
    std::atomic<int> m_handed{0};
    std::thread m_worker;
};
