// Included last by the files that call espeak-ng, MeCab or libsndfile: each call of a function
// listed in speech/SpeechLibraries.h (sound/SoundLibraries.h for libsndfile) goes through the
// table opened at the first use. Only a caller that has checked speechlib::loadEspeak(),
// loadMecab() or sound::loadSndfile() may call them.
#pragma once

#include "sound/SoundLibraries.h"
#include "speech/SpeechLibraries.h"

#define espeak_ng_InitializePath (::speechlib::libEspeak().espeak_ng_InitializePath)
#define espeak_ng_Initialize (::speechlib::libEspeak().espeak_ng_Initialize)
#define espeak_ng_ClearErrorContext (::speechlib::libEspeak().espeak_ng_ClearErrorContext)
#define espeak_ng_InitializeOutput (::speechlib::libEspeak().espeak_ng_InitializeOutput)
#define espeak_ng_SetVoiceByName (::speechlib::libEspeak().espeak_ng_SetVoiceByName)
#define espeak_ng_SetVoiceByFile (::speechlib::libEspeak().espeak_ng_SetVoiceByFile)
#define espeak_ng_GetSampleRate (::speechlib::libEspeak().espeak_ng_GetSampleRate)
#define espeak_Info (::speechlib::libEspeak().espeak_Info)
#define espeak_Terminate (::speechlib::libEspeak().espeak_Terminate)
#define espeak_SetSynthCallback (::speechlib::libEspeak().espeak_SetSynthCallback)
#define espeak_SetParameter (::speechlib::libEspeak().espeak_SetParameter)
#define espeak_Synth (::speechlib::libEspeak().espeak_Synth)
#define espeak_Synchronize (::speechlib::libEspeak().espeak_Synchronize)
#define espeak_TextToPhonemes (::speechlib::libEspeak().espeak_TextToPhonemes)
#define mecab_new2 (::speechlib::libMecab().mecab_new2)
#define mecab_destroy (::speechlib::libMecab().mecab_destroy)
#define mecab_sparse_tonode2 (::speechlib::libMecab().mecab_sparse_tonode2)
#define sf_open_virtual (::sound::libSndfile().sf_open_virtual)
#define sf_command (::sound::libSndfile().sf_command)
#define sf_writef_float (::sound::libSndfile().sf_writef_float)
#define sf_close (::sound::libSndfile().sf_close)
