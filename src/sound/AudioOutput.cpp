#include "sound/AudioOutput.h"

#include "sound/Mixer.h"
#include "sound/SoundLibraries.h"

#include <cstring>

namespace sound {

AudioOutput::AudioOutput()
    : m_mixer(std::make_unique<Mixer>())
{
    m_mixer->setBeforeFirstUse([this] { open(); });
}

void AudioOutput::open() const
{
    if (m_opened)
        return;
    m_opened = true;
    // Without SDL (its message written once) there is no device at all.
    if (loadSdl() && !openDevice()) {
        // No usable device: the dummy driver consumes the sound at the real pace, unheard.
        libSdl().SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        openDevice();
    }
    if (m_device) {
        m_mixer->setSampleRate(m_sampleRate);
        m_mixer->setOutputLatency(m_bufferFrames);
        libSdl().SDL_PauseAudioDevice(m_device, 0);
    }
}

AudioOutput::~AudioOutput()
{
    if (m_device) {
        libSdl().SDL_CloseAudioDevice(m_device);
        libSdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool AudioOutput::openDevice() const
{
    // SDL's own SIGINT and SIGTERM handlers would only post an SDL quit event nobody reads: the
    // program's handlers (platform::EndSignals) stay in place.
    libSdl().SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
    if (libSdl().SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = &AudioOutput::callback;
    want.userdata = const_cast<AudioOutput *>(this);
    SDL_AudioSpec have{};
    // The mixer follows the device's rate, so SDL never resamples.
    const SDL_AudioDeviceID device = libSdl().SDL_OpenAudioDevice(
        nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device == 0) {
        libSdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    m_device = device;
    m_sampleRate = have.freq;
    m_bufferFrames = have.samples;
    m_driver = QString::fromUtf8(libSdl().SDL_GetCurrentAudioDriver());
    return true;
}

void AudioOutput::callback(void *userdata, unsigned char *stream, int length)
{
    auto *self = static_cast<AudioOutput *>(userdata);
    auto *out = reinterpret_cast<float *>(stream);
    // length is in bytes and a stereo float frame takes 8, so 4096 bytes are 512 frames.
    const int frames = length / int(sizeof(float) * Mixer::kChannels);
    if (self->m_mixer)
        self->m_mixer->mix(out, frames);
    else
        std::memset(stream, 0, size_t(length));
}

} // namespace sound
