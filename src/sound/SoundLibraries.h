#pragma once

#include "platform/SharedLibrary.h"

#include <SDL.h>
#include <fluidsynth.h>
#include <samplerate.h>
#include <sndfile.h>

// The sound stack's libraries, opened at their first use (platform/SharedLibrary.h): SDL when the
// audio output opens, libsndfile and libsamplerate when the first wave is read (or written),
// FluidSynth when a mixer is made. load*() opens one (null when it cannot be, its message written to standard
// error once); lib*() is the table after a load*() that succeeded.

// clang-format off
#define MIRATOS_SDL_FUNCTIONS(X) \
    X(SDL_InitSubSystem) \
    X(SDL_QuitSubSystem) \
    X(SDL_OpenAudioDevice) \
    X(SDL_CloseAudioDevice) \
    X(SDL_PauseAudioDevice) \
    X(SDL_GetCurrentAudioDriver) \
    X(SDL_SetHintWithPriority)
#define MIRATOS_SNDFILE_FUNCTIONS(X) \
    X(sf_open_fd) \
    X(sf_close) \
    X(sf_seek) \
    X(sf_readf_float) \
    X(sf_error) \
    X(sf_open_virtual) \
    X(sf_command) \
    X(sf_writef_float)
#define MIRATOS_SAMPLERATE_FUNCTIONS(X) \
    X(src_new) \
    X(src_delete) \
    X(src_process) \
    X(src_reset) \
    X(src_simple)
#define MIRATOS_FLUIDSYNTH_FUNCTIONS(X) \
    X(fluid_set_log_function) \
    X(new_fluid_settings) \
    X(delete_fluid_settings) \
    X(fluid_settings_setint) \
    X(fluid_settings_setnum) \
    X(fluid_settings_setstr) \
    X(new_fluid_synth) \
    X(delete_fluid_synth) \
    X(fluid_synth_sfload) \
    X(fluid_synth_get_sfont_by_id) \
    X(fluid_synth_add_sfont) \
    X(fluid_synth_remove_sfont) \
    X(fluid_synth_system_reset) \
    X(fluid_synth_all_sounds_off) \
    X(fluid_synth_write_float) \
    X(fluid_synth_get_active_voice_count) \
    X(new_fluid_player) \
    X(delete_fluid_player) \
    X(fluid_player_add_mem) \
    X(fluid_player_play) \
    X(fluid_player_get_status) \
    X(fluid_player_get_current_tick) \
    X(fluid_player_get_total_ticks)
// clang-format on

namespace sound {

struct SdlApi {
    MIRATOS_SDL_FUNCTIONS(MIRATOS_LIBRARY_FUNCTION)
};
struct SndfileApi {
    MIRATOS_SNDFILE_FUNCTIONS(MIRATOS_LIBRARY_FUNCTION)
};
struct SamplerateApi {
    MIRATOS_SAMPLERATE_FUNCTIONS(MIRATOS_LIBRARY_FUNCTION)
};
struct FluidsynthApi {
    MIRATOS_FLUIDSYNTH_FUNCTIONS(MIRATOS_LIBRARY_FUNCTION)
};

const SdlApi *loadSdl();
const SndfileApi *loadSndfile();
const SamplerateApi *loadSamplerate();
const FluidsynthApi *loadFluidsynth();

inline const SdlApi &libSdl()
{
    return *loadSdl();
}
inline const SndfileApi &libSndfile()
{
    return *loadSndfile();
}
inline const SamplerateApi &libSamplerate()
{
    return *loadSamplerate();
}
inline const FluidsynthApi &libFluidsynth()
{
    return *loadFluidsynth();
}

} // namespace sound
