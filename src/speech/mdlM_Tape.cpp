#include "speech/mdlM_Tape.h"

#include "companion/Companion.h"
#include "platform/Documents.h"
#include "platform/Failure.h"
#include "sound/Mixer.h"
#include "sound/mdlSndAPI.h"
#include "speech/JapaneseSpeech.h"

#include <QFile>

namespace mdlM_Tape {

namespace {

Host *g_host = nullptr;
EngineFactory g_factory;
std::unique_ptr<SpeechEngine> g_engine;
bool g_available = false;
QVector<TapeLine> g_data; // index 0 is line 1
qint32 g_count = 0;
qint32 g_index = 0;

const QString kSpeechAlias = QStringLiteral("speech");

std::unique_ptr<SpeechEngine> makeDefaultEngine()
{
    SpeechOutput output;
    output.play = [](std::vector<float> samples, int rate) {
        sound::Mixer::instance().playBuffer(kSpeechAlias, samples, rate);
    };
    output.stop = [] { sound::Mixer::instance().stop(kSpeechAlias); };
    return JapaneseSpeech::create(std::move(output));
}

bool isVista()
{
    return GetOsInfo() == QLatin1String("Windows Vista");
}

// Plays the pre-announcement sound on channel, if one was chosen.
void playSound(const QString &path, const QString &channel)
{
    if (path.isEmpty() || !g_host)
        return;
    mdlSndAPI::SndPlayFile(path, channel, g_host->waitForSound(), 0);
}

QString flagSound(qint32 index)
{
    if (!g_host)
        return {};
    switch (GetTapeSoundFlag(index)) {
    case 1: return g_host->soundPath(4);
    case 2: return g_host->soundPath(5);
    case 3: return g_host->soundPath(6);
    default: return {};
    }
}

} // namespace

void setHost(Host *host)
{
    g_host = host;
}

void setEngineFactory(EngineFactory factory)
{
    g_factory = std::move(factory);
}

void InitSpeech()
{
    g_engine.reset();
    if (!isVista())
        g_engine = g_factory ? g_factory() : makeDefaultEngine();
    g_available = g_engine != nullptr;
    if (!g_host)
        return;
    if (g_available) {
        g_host->setGroupEnabled(true);
        g_host->setGroupCaption(QStringLiteral("音合使用可"));
    } else {
        g_host->setGroupCaption(QStringLiteral("音合使用不可"));
        g_host->setGroupEnabled(false);
    }
}

void ReleaseSpeech()
{
    g_engine.reset();
}

bool SpeechAvailable()
{
    return g_available;
}

SpeechEngine *engine()
{
    return g_engine.get();
}

void LoadTapeData(const QString &folder, const QString &routeNumber)
{
    if (isVista())
        return;
    // A missing file, anything that is not a regular file and a file past the cap all leave the
    // announcement buttons off, as a missing file always has.
    const platform::DocumentBytes document =
        platform::readDocument(tapefile::findFile(folder, routeNumber), platform::caps::kAnnouncementFile);
    if (!document.ok()) {
        if (g_host)
            g_host->setGroupEnabled(false);
        return;
    }
    const tapefile::ReadResult result = tapefile::read(document.bytes);
    // The counted lines replace the count at once; an empty file keeps the old lines but counts
    // none. A failing record leaves the lines read before it and the index on it.
    g_count = result.count;
    if (result.count > 0) {
        g_data = result.lines;
        g_data.resize(result.count);
        g_index = static_cast<qint32>(result.lines.size()) + (result.ok ? 0 : 1);
    }
    if (!result.ok) {
        if (g_host)
            g_host->setGroupEnabled(false);
        return;
    }
    if (g_available && g_host) {
        g_host->setGroupEnabled(true);
        g_host->enableTapeButtons();
    }
    g_index = 0;
}

void TapeNext()
{
    try {
        ++g_index;
        if (g_index > g_count) {
            g_index = g_count;
            return;
        }
        QString sound;
        if (g_host && g_host->alwaysPlaySound())
            sound = g_host->soundPath(3);
        else
            sound = flagSound(g_index);
        playSound(sound, QStringLiteral("S3"));
        SpeakTapeLine(g_index);
    } catch (const platform::Failure &) {
        // An error while playing or speaking ends the press silently.
    }
}

void TapeBack()
{
    try {
        --g_index;
        if (g_index < 1) {
            g_index = 1;
            return;
        }
        playSound(flagSound(g_index), QStringLiteral("S2"));
        SpeakTapeLine(g_index);
    } catch (const platform::Failure &) {
    }
}

void SpeakTapeLine(qint32 &index)
{
    if (!g_engine)
        throw platform::Failure(platform::DeviceUnavailable);
    g_engine->Stop();
    const QString text = (index >= 1 && index <= g_data.size()) ? g_data.at(index - 1).Text : QString();
    g_engine->Speak(text);
    const qint32 status = g_engine->Status();
    if (status == -1)
        g_engine->Stop();
}

void StopSpeech()
{
    if (g_engine)
        g_engine->Stop();
}

void ShowVoiceDialog()
{
    if (g_engine)
        g_engine->ShowVoiceDialog(g_host ? g_host->dialogOwner() : nullptr, QStringLiteral("音声の調節"));
}

qint16 GetTapeStepFlag(qint32 &index)
{
    if (index < 1 || index > g_count || index > g_data.size())
        return 0;
    return g_data.at(index - 1).StepFlag;
}

qint16 GetTapeSoundFlag(qint32 &index)
{
    if (index < 1 || index > g_count || index > g_data.size())
        return 0;
    return g_data.at(index - 1).SoundFlag;
}

qint32 GetTapeIndex()
{
    return g_index;
}

qint32 GetTapeCount()
{
    return g_count;
}

const QVector<TapeLine> &TapeData()
{
    return g_data;
}

void resetForTests()
{
    g_data.clear();
    g_count = 0;
    g_index = 0;
}

} // namespace mdlM_Tape
