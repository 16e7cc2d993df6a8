#include "speech/mdlM_Tape.h"

#include "companion/Companion.h"
#include "platform/Documents.h"
#include "platform/Failure.h"
#include "sound/Mixer.h"
#include "sound/mdlSndAPI.h"
#include "speech/JapaneseSpeech.h"

#include <QFile>

namespace {

// Playing and stopping must use the same name, or stop would miss the speech.
const QString kSpeechAlias = QStringLiteral("speech");

bool isVista()
{
    return GetOsInfo() == QLatin1String("Windows Vista");
}

} // namespace

mdlM_Tape::mdlM_Tape(mdlSndAPI &sound)
    : m_sound(sound)
{
}

mdlM_Tape::~mdlM_Tape() = default;

std::unique_ptr<SpeechEngine> mdlM_Tape::makeDefaultEngine()
{
    SpeechOutput output;
    // The callbacks hold this pointer, so the sound object must outlive the engine.
    mdlSndAPI *sound = &m_sound;
    output.play = [sound](std::vector<float> samples, int rate) {
        sound->mixer().playBuffer(kSpeechAlias, samples, rate);
    };
    output.stop = [sound] { sound->mixer().stop(kSpeechAlias); };
    return JapaneseSpeech::create(std::move(output));
}

// Plays the sound the options choose before line index on channel, if they choose one.
void mdlM_Tape::playSound(qint32 index, bool forward, const QString &channel)
{
    if (!m_host)
        return;
    const Host::Sound sound = m_host->soundBefore(GetTapeSoundFlag(index), forward);
    if (sound.path.isEmpty())
        return;
    m_sound.SndPlayFile(sound.path, channel, sound.wait, 0);
}

void mdlM_Tape::InitSpeech()
{
    // The old engine is gone before a new one is made. A factory, if set, takes precedence over
    // the default engine.
    m_engine.reset();
    if (!isVista())
        m_engine = m_factory ? m_factory() : makeDefaultEngine();
    m_available = m_engine != nullptr;
    if (!m_host)
        return;
    if (m_available) {
        m_host->setGroupEnabled(true);
        m_host->setGroupCaption(QStringLiteral("音合使用可"));
    } else {
        m_host->setGroupCaption(QStringLiteral("音合使用不可"));
        m_host->setGroupEnabled(false);
    }
}

void mdlM_Tape::ReleaseSpeech()
{
    m_engine.reset();
}

void mdlM_Tape::LoadTapeData(const QString &folder, const QString &routeNumber)
{
    if (isVista())
        return;
    // A missing file, anything that is not a regular file and a file past the cap all leave the
    // announcement buttons off, as a missing file always has.
    const platform::DocumentBytes document =
        platform::readDocument(tapefile::findFile(folder, routeNumber), platform::caps::kAnnouncementFile);
    if (!document.ok()) {
        if (m_host)
            m_host->setGroupEnabled(false);
        return;
    }
    const tapefile::ReadResult result = tapefile::read(document.bytes);
    // The counted lines replace the count at once; an empty file keeps the old lines but counts
    // none. A failing record leaves the lines read before it and the index on it.
    m_count = result.count;
    if (result.count > 0) {
        m_data = result.lines;
        // Pads with empty lines up to the count: three lines holding two records give a silent
        // third entry with flags 0.
        m_data.resize(result.count);
        m_index = static_cast<qint32>(result.lines.size()) + (result.ok ? 0 : 1);
    }
    // An empty file also ends here, since read reports it as not ok.
    if (!result.ok) {
        if (m_host)
            m_host->setGroupEnabled(false);
        return;
    }
    if (m_available && m_host) {
        m_host->setGroupEnabled(true);
        m_host->enableTapeButtons();
    }
    // The first TapeNext raises this to 1, the first line.
    m_index = 0;
}

void mdlM_Tape::TapeNext()
{
    try {
        ++m_index;
        if (m_index > m_count) {
            m_index = m_count;
            return;
        }
        playSound(m_index, true, QStringLiteral("S3"));
        SpeakTapeLine(m_index);
    } catch (const platform::Failure &) {
        // An error while playing or speaking ends the press silently.
    }
}

void mdlM_Tape::TapeBack()
{
    try {
        --m_index;
        if (m_index < 1) {
            m_index = 1;
            return;
        }
        playSound(m_index, false, QStringLiteral("S2"));
        SpeakTapeLine(m_index);
    } catch (const platform::Failure &) {
    }
}

// Throws without an engine; TapeNext and TapeBack swallow that, and the index stays where they
// moved it.
void mdlM_Tape::SpeakTapeLine(qint32 &index)
{
    if (!m_engine)
        throw platform::Failure(platform::DeviceUnavailable);
    m_engine->Stop();
    // Index 1 is element 0. An index outside the data speaks an empty sentence.
    const QString text = (index >= 1 && index <= m_data.size()) ? m_data.at(index - 1).Text : QString();
    m_engine->Speak(text);
    const qint32 status = m_engine->Status();
    if (status == -1)
        m_engine->Stop();
}

void mdlM_Tape::StopSpeech()
{
    if (m_engine)
        m_engine->Stop();
}

void mdlM_Tape::ShowVoiceDialog()
{
    if (m_engine)
        m_engine->ShowVoiceDialog(m_host ? m_host->dialogOwner() : nullptr, QStringLiteral("音声の調節"));
}

qint16 mdlM_Tape::GetTapeStepFlag(qint32 &index) const
{
    // Both limits matter: an empty file sets the count to 0 while the old lines remain in m_data.
    if (index < 1 || index > m_count || index > m_data.size())
        return 0;
    return m_data.at(index - 1).StepFlag;
}

qint16 mdlM_Tape::GetTapeSoundFlag(qint32 &index) const
{
    if (index < 1 || index > m_count || index > m_data.size())
        return 0;
    return m_data.at(index - 1).SoundFlag;
}
