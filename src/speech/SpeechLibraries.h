#pragma once

#include "platform/SharedLibrary.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>
#include <mecab.h>

// The speech stack's libraries, opened at their first use (platform/SharedLibrary.h): espeak-ng
// when the synthesiser opens, MeCab when the reader opens its dictionary, that is when the first
// speech engine is made. load*() opens one (null when it cannot be, its message written to
// standard error once); lib*() is the table after a load*() that succeeded.
//
// The files that call them include speech/SpeechCalls.h last, which sends each call of a listed
// function through its table, so the calls read as the libraries document them. A function used
// anew is added to its list here.

// clang-format off
#define MIRATOS_ESPEAK_FUNCTIONS(X) \
    X(espeak_ng_InitializePath) \
    X(espeak_ng_Initialize) \
    X(espeak_ng_ClearErrorContext) \
    X(espeak_ng_InitializeOutput) \
    X(espeak_ng_SetVoiceByName) \
    X(espeak_ng_SetVoiceByFile) \
    X(espeak_ng_GetSampleRate) \
    X(espeak_Info) \
    X(espeak_Terminate) \
    X(espeak_SetSynthCallback) \
    X(espeak_SetParameter) \
    X(espeak_Synth) \
    X(espeak_Synchronize) \
    X(espeak_TextToPhonemes)
#define MIRATOS_MECAB_FUNCTIONS(X) \
    X(mecab_new2) \
    X(mecab_destroy) \
    X(mecab_sparse_tonode2)
// clang-format on

namespace speechlib {

struct EspeakApi {
    MIRATOS_ESPEAK_FUNCTIONS(MIRATOS_LIBRARY_FUNCTION)
};
struct MecabApi {
    MIRATOS_MECAB_FUNCTIONS(MIRATOS_LIBRARY_FUNCTION)
};

const EspeakApi *loadEspeak();
const MecabApi *loadMecab();

inline const EspeakApi &libEspeak()
{
    return *loadEspeak();
}
inline const MecabApi &libMecab()
{
    return *loadMecab();
}

} // namespace speechlib
