// Feeds arbitrary bytes to the mixer as a MIDI file: loaded onto an alias's synthesiser
// (FluidSynth with the system soundfont), played and pulled for a few blocks by a fake output.

#include "FakeOutput.h"
#include "FuzzSupport.h"

#include "sound/Mixer.h"
#include "sound/Sources.h"

#include <cstdint>

using fuzzsupport::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static sound::Mixer mixer(48000);
    static fuzzsupport::FakeOutput output(mixer);
    static const QString path = fuzzsupport::scratchFolder() + QStringLiteral("/input.mid");
    const QString alias = QStringLiteral("midi");

    const QByteArray bytes = fuzzsupport::bytesOf(data, size);
    fuzzsupport::writeFile(path, bytes);
    mixer.closeAll();
    const bool opened = mixer.openSequencer(alias, path);
    require(mixer.isOpen(alias) == opened);
    if (!opened)
        return 0;
    // Only what looks like a Standard MIDI File reaches the synthesiser.
    require(sound::looksLikeMidi(bytes));
    require(mixer.play(alias) && mixer.isPlaying(alias));
    output.pull(40);
    require(mixer.stop(alias) && !mixer.isPlaying(alias));
    output.pull();
    return 0;
}
