#pragma once

// An audio output for the sound fuzz targets: pulls a mixer block by block, as the real output's
// thread does, and checks every sample it gets.

#include "FuzzSupport.h"

#include "sound/Mixer.h"

#include <cmath>
#include <vector>

namespace fuzzsupport {

class FakeOutput {
public:
    static constexpr int kBlockFrames = 48; // 1 ms at the mixer's rate

    explicit FakeOutput(sound::Mixer &mixer)
        : m_mixer(mixer)
        , m_block(static_cast<size_t>(kBlockFrames) * sound::Mixer::kChannels)
    {
    }

    // Pulls one block. The limiter keeps the sum of any sources inside full scale.
    void pull()
    {
        const quint64 before = m_mixer.framesMixed();
        m_mixer.mix(m_block.data(), kBlockFrames);
        require(m_mixer.framesMixed() == before + kBlockFrames);
        for (const float sample : m_block)
            require(std::isfinite(sample) && std::fabs(sample) <= 1.0f);
    }

    void pull(int blocks)
    {
        for (int i = 0; i < blocks; ++i)
            pull();
    }

private:
    sound::Mixer &m_mixer;
    std::vector<float> m_block;
};

} // namespace fuzzsupport
