#include "sound/mdlSndAPI.h"

#include "platform/Files.h"
#include "platform/Time.h"
#include "sound/Commands.h"

namespace mdlSndAPI {

namespace {
QString aliasOf(const QString &channel)
{
    return platform::programBaseName() + channel;
}
} // namespace

void SndPlayFile(const QString &path, const QString &channel, bool waitForEnd, int pauseMs)
{
    if (path.isEmpty() || !platform::fileExists(path))
        return;
    const QString alias = aliasOf(channel);
    sound::sendCommand(QStringLiteral("close ") + alias);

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

    sound::sendCommand(QStringLiteral("open \"") + path + QStringLiteral("\" type ") + type +
                       QStringLiteral(" alias ") + alias + QStringLiteral(" wait"));
    if (waitForEnd) {
        sound::sendCommand(QStringLiteral("play ") + alias + QStringLiteral(" from 0 wait"));
        if (pauseMs > 0)
            platform::clock().waitPainting(pauseMs, platform::yieldpoint::SoundPause);
    } else {
        sound::sendCommand(QStringLiteral("stop ") + alias);
        sound::sendCommand(QStringLiteral("play ") + alias + QStringLiteral(" from 0"));
        platform::clock().sleep(0);
    }
}

void SndCloseAll()
{
    for (const char *channel : {"S1", "S2", "S3", "S4"})
        sound::sendCommand(QStringLiteral("close ") + aliasOf(QLatin1String(channel)));
}

} // namespace mdlSndAPI
