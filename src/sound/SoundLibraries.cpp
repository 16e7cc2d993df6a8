/*
 * Binds four C audio libraries at run time: each loader hands loadLibraryOnce a soname and a
 * callback that fills that library's table of function pointers.
 */
#include "sound/SoundLibraries.h"

#include "MiratosLibraries.h"

namespace sound {

const SdlApi *loadSdl()
{
    return platform::loadLibraryOnce<SdlApi>(MIRATOS_SONAME_SDL2,
                                             [](platform::SharedLibrary &library, SdlApi &api) {
                                                 // The list passes the macro only a function's name,
                                                 // so library and api must keep these parameter
                                                 // names. The same list declares SdlApi's fields.
                                                 MIRATOS_SDL_FUNCTIONS(MIRATOS_RESOLVE_FUNCTION)
                                             });
}

const SndfileApi *loadSndfile()
{
    return platform::loadLibraryOnce<SndfileApi>(MIRATOS_SONAME_SNDFILE,
                                                 [](platform::SharedLibrary &library, SndfileApi &api) {
                                                     MIRATOS_SNDFILE_FUNCTIONS(MIRATOS_RESOLVE_FUNCTION)
                                                 });
}

const SamplerateApi *loadSamplerate()
{
    return platform::loadLibraryOnce<SamplerateApi>(MIRATOS_SONAME_SAMPLERATE,
                                                    [](platform::SharedLibrary &library, SamplerateApi &api) {
                                                        MIRATOS_SAMPLERATE_FUNCTIONS(MIRATOS_RESOLVE_FUNCTION)
                                                    });
}

// After a null, SoundFont::load sets m_failed and does not ask again.
const FluidsynthApi *loadFluidsynth()
{
    return platform::loadLibraryOnce<FluidsynthApi>(MIRATOS_SONAME_FLUIDSYNTH,
                                                    [](platform::SharedLibrary &library, FluidsynthApi &api) {
                                                        MIRATOS_FLUIDSYNTH_FUNCTIONS(MIRATOS_RESOLVE_FUNCTION)
                                                    });
}

} // namespace sound
