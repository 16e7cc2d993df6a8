#pragma once

#include <QString>

// The four sound channels "S1" .. "S4". Each channel is a device addressed by the alias
// programBaseName() + channel and driven by command strings (sound/Commands.h).
namespace mdlSndAPI {

// Plays a ".wav" or ".mid" file on a channel, replacing whatever plays there. With waitForEnd
// the call returns when the sound has ended (the windows keep painting meanwhile, user input is
// delivered afterwards) and then pauses pauseMs; otherwise it returns at once.
// An empty path or one naming no normal file changes nothing on the channel.
void SndPlayFile(const QString &path, const QString &channel, bool waitForEnd, int pauseMs);

// Closes the four channels, in order.
void SndCloseAll();

} // namespace mdlSndAPI
