// Feeds arbitrary bytes to the mixer as a wave file: loaded (libsndfile, resampled to the mixer's
// rate), played and pulled for a few blocks by a fake output.

#include "FakeOutput.h"
#include "FuzzSupport.h"

#include "sound/Mixer.h"

#include <cstdint>

using fuzzsupport::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static sound::Mixer mixer(48000);
    static fuzzsupport::FakeOutput output(mixer);
    static const QString path = fuzzsupport::scratchFolder() + QStringLiteral("/input.wav");
    const QString alias = QStringLiteral("wave");

    fuzzsupport::writeFile(path, fuzzsupport::bytesOf(data, size));
    mixer.closeAll();
    if (!mixer.openWave(alias, path)) {
        // A file that cannot be read leaves the alias as it was: empty.
        require(!mixer.isOpen(alias));
        return 0;
    }
    require(mixer.isOpen(alias) && !mixer.isPlaying(alias));
    require(mixer.play(alias) && mixer.isPlaying(alias));
    output.pull(8);
    require(mixer.framesPlayed(alias) <= 8u * fuzzsupport::FakeOutput::kBlockFrames);
    require(mixer.stop(alias) && !mixer.isPlaying(alias));
    return 0;
}
