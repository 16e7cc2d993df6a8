#include "speech/EspeakSynth.h"

#include <QDir>
#include <QFile>

#include <algorithm>

#include "speech/SpeechCalls.h"

namespace {

struct SynthJob {
    std::vector<float> *out;
    const std::function<bool()> *cancelled;
    bool aborted = false;
};

int collect(short *wav, int count, espeak_EVENT *events)
{
    auto *job = static_cast<SynthJob *>(events ? events->user_data : nullptr);
    if (!job)
        return 0;
    if (*job->cancelled && (*job->cancelled)()) {
        job->aborted = true;
        return 1;
    }
    if (wav && count > 0) {
        // insert() lets the vector grow geometrically; reserving exactly size + count here made
        // every block copy all the samples before it, so long sentences took quadratic time.
        std::vector<float> &out = *job->out;
        const size_t at = out.size();
        out.resize(at + static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            out[at + static_cast<size_t>(i)] = static_cast<float>(wav[i]) / 32768.0f;
    }
    return 0;
}

// The Japanese voice, asked for by its file: choosing it by name makes espeak-ng read every voice
// file of its data (about 230) first, 2.5 ms against 0.07 ms. By name only when the file is not
// where this version keeps it. espeak-ng 1.51 finds a voice file by its full path only.
bool setJapaneseVoice(bool *byFile)
{
    *byFile = false;
    const char *dataPath = nullptr;
    espeak_Info(&dataPath);
    if (dataPath) {
        const QByteArray file = QByteArray(dataPath) + "/lang/jpx/ja";
        if (QFile::exists(QFile::decodeName(file)) && espeak_ng_SetVoiceByFile(file.constData()) == ENS_OK)
            return *byFile = true;
    }
    return espeak_ng_SetVoiceByName("ja") == ENS_OK;
}

} // namespace

EspeakSynth::~EspeakSynth()
{
    if (m_open)
        espeak_Terminate();
}

// The one instance of the process, and on purpose: espeak-ng keeps its voice, its output mode and
// its callback in global state, and once espeak_Terminate() has run it cannot be initialised again.
// So the synthesiser is opened once and lives to the end of the process, while every speech
// engine that uses it is owned by someone (the board's announcements own theirs).
EspeakSynth &EspeakSynth::shared()
{
    static EspeakSynth synth;
    return synth;
}

bool EspeakSynth::open(const QString &dataFolder)
{
    std::lock_guard lock(m_mutex);
    if (m_open)
        return dataFolder.isEmpty() || dataFolder == m_dataFolder;
    // Without espeak-ng (its message written once) there is no synthesiser.
    if (!speechlib::loadEspeak())
        return false;
    QByteArray path;
    if (!dataFolder.isEmpty()) {
        // espeak-ng prints and exits on some missing files; check the voice's data first.
        if (!QFile::exists(dataFolder + QStringLiteral("/phontab")) ||
            !QFile::exists(dataFolder + QStringLiteral("/ja_dict")))
            return false;
        path = QFile::encodeName(dataFolder);
    }
    espeak_ng_InitializePath(path.isEmpty() ? nullptr : path.constData());
    espeak_ng_ERROR_CONTEXT context = nullptr;
    if (espeak_ng_Initialize(&context) != ENS_OK) {
        espeak_ng_ClearErrorContext(&context);
        return false;
    }
    if (espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr) != ENS_OK ||
        !setJapaneseVoice(&m_voiceByFile)) {
        espeak_Terminate();
        return false;
    }
    espeak_SetSynthCallback(collect);
    m_sampleRate = espeak_ng_GetSampleRate();
    m_dataFolder = dataFolder;
    m_open = true;
    return true;
}

std::vector<float> EspeakSynth::synthesize(const QString &kana, const VoiceSettings &voice,
                                           const std::function<bool()> &cancelled)
{
    std::vector<float> out;
    std::lock_guard lock(m_mutex);
    if (!m_open || kana.trimmed().isEmpty())
        return out;
    espeak_SetParameter(espeakRATE, voice.rate, 0);
    espeak_SetParameter(espeakPITCH, voice.pitch, 0);
    espeak_SetParameter(espeakVOLUME, std::min(voice.volume, kMaxEngineVolume), 0);
    const QByteArray utf8 = kana.toUtf8();
    SynthJob job{&out, &cancelled};
    espeak_Synth(utf8.constData(), static_cast<size_t>(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                 espeakCHARS_UTF8, nullptr, &job);
    espeak_Synchronize();
    if (job.aborted)
        out.clear();
    if (voice.volume > kMaxEngineVolume) {
        const float extra = static_cast<float>(voice.volume) / kMaxEngineVolume;
        for (float &sample : out)
            sample *= extra;
    }
    return out;
}

QString EspeakSynth::phonemes(const QString &text, bool ipa)
{
    std::lock_guard lock(m_mutex);
    if (!m_open)
        return {};
    const QByteArray utf8 = text.toUtf8();
    const void *position = utf8.constData();
    QString out;
    // Each call converts one clause and moves position on; it becomes null at the end.
    while (position) {
        const char *clause = espeak_TextToPhonemes(&position, espeakCHARS_UTF8, ipa ? espeakPHONEMES_IPA : 0);
        if (clause)
            out += QString::fromUtf8(clause) + QLatin1Char(' ');
    }
    return out.trimmed();
}
