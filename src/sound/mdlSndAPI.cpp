#include "sound/mdlSndAPI.h"

#include "platform/Files.h"
#include "platform/Time.h"
#include "sound/AudioOutput.h"
#include "sound/Commands.h"
#include "sound/Mixer.h"

namespace {
// The program's base name with the channel. The commands are split at spaces and the path is
// quoted, so the alias must be one word whatever the program is called ("miratos (copy)"):
// white space and double quotes become "_".
QString aliasOf(const QString &channel)
{
    QString prefix = platform::programBaseName();
    for (QChar &c : prefix) {
        if (c.isSpace() || c == QLatin1Char('"'))
            c = QLatin1Char('_');
    }
    return prefix + channel;
}
} // namespace

mdlSndAPI::mdlSndAPI() = default;

mdlSndAPI::mdlSndAPI(sound::Mixer &mixer)
    : m_mixer(&mixer)
{
}

mdlSndAPI::~mdlSndAPI() = default;

sound::Mixer &mdlSndAPI::mixer()
{
    if (!m_mixer) {
        m_output = std::make_unique<sound::AudioOutput>();
        m_mixer = &m_output->mixer();
    }
    return *m_mixer;
}

sound::CommandInterpreter &mdlSndAPI::interpreter()
{
    if (!m_interpreter)
        m_interpreter = std::make_unique<sound::CommandInterpreter>(mixer());
    return *m_interpreter;
}

int mdlSndAPI::sendCommand(const QString &command)
{
    return interpreter().execute(command);
}

QStringList mdlSndAPI::commandLog() const
{
    return m_interpreter ? m_interpreter->log() : QStringList();
}

void mdlSndAPI::clearCommandLog()
{
    if (m_interpreter)
        m_interpreter->clearLog();
}

void mdlSndAPI::SndPlayFile(const QString &path, const QString &channel, bool waitForEnd, int pauseMs)
{
    if (path.isEmpty() || !platform::fileExists(path))
        return;
    const QString alias = aliasOf(channel);
    sendCommand(QStringLiteral("close ") + alias);

    const QString extension = path.right(3).toUpper().trimmed();
    QString type;
    if (extension == QLatin1String("WAV"))
        type = QStringLiteral("waveaudio");
    else if (extension == QLatin1String("MID"))
        type = QStringLiteral("sequencer");
    else
        return;
    // A double quote would end the quoted path early and let the rest of the name pass as
    // command words, so such a path is not opened at all.
    if (path.contains(QLatin1Char('"')))
        return;

    sendCommand(QStringLiteral("open \"") + path + QStringLiteral("\" type ") + type +
                QStringLiteral(" alias ") + alias + QStringLiteral(" wait"));
    if (waitForEnd) {
        sendCommand(QStringLiteral("play ") + alias + QStringLiteral(" from 0 wait"));
        if (pauseMs > 0)
            platform::clock().waitPainting(pauseMs, platform::yieldpoint::SoundPause);
    } else {
        sendCommand(QStringLiteral("stop ") + alias);
        sendCommand(QStringLiteral("play ") + alias + QStringLiteral(" from 0"));
        platform::clock().sleep(0);
    }
}

void mdlSndAPI::SndCloseAll()
{
    for (const char *channel : {"S1", "S2", "S3", "S4"})
        sendCommand(QStringLiteral("close ") + aliasOf(QLatin1String(channel)));
}
