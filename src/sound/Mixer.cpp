#include "sound/Mixer.h"

#include <cstring>

namespace sound {

class Source {
public:
    virtual ~Source() = default;
};
class SoundFontHolder {};
struct Mixer::Synth {};

Mixer::Mixer(int sampleRate)
    : m_sampleRate(sampleRate)
{
}

Mixer::~Mixer() = default;

Mixer &Mixer::instance()
{
    static Mixer mixer;
    return mixer;
}

bool Mixer::openWave(const QString &, const QString &)
{
    return false;
}
bool Mixer::openSequencer(const QString &, const QString &)
{
    return false;
}
bool Mixer::play(const QString &)
{
    return false;
}
bool Mixer::stop(const QString &)
{
    return false;
}
bool Mixer::close(const QString &)
{
    return false;
}
void Mixer::closeAll() {}
void Mixer::playBuffer(const QString &, const std::vector<float> &, int) {}
bool Mixer::isOpen(const QString &) const
{
    return false;
}
bool Mixer::isPlaying(const QString &) const
{
    return false;
}

void Mixer::mix(float *out, int frames)
{
    std::memset(out, 0, sizeof(float) * static_cast<size_t>(frames) * kChannels);
}

QString Mixer::soundFontPath()
{
    return QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2");
}

} // namespace sound
