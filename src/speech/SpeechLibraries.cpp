/*
 * Fills one function table per speech library, espeak-ng and MeCab, through the shared once-only
 * loader. The header's function lists declare the table members and also drive the lookup here, so
 * the two cannot drift apart.
 */
#include "speech/SpeechLibraries.h"

#include "MiratosLibraries.h"

namespace speechlib {

const EspeakApi *loadEspeak()
{
    return platform::loadLibraryOnce<EspeakApi>(MIRATOS_SONAME_ESPEAKNG,
                                                [](platform::SharedLibrary &library, EspeakApi &api) {
                                                    // Expands to one resolve step per listed name.
                                                    MIRATOS_ESPEAK_FUNCTIONS(MIRATOS_RESOLVE_FUNCTION)
                                                });
}

const MecabApi *loadMecab()
{
    return platform::loadLibraryOnce<MecabApi>(MIRATOS_SONAME_MECAB,
                                               [](platform::SharedLibrary &library, MecabApi &api) {
                                                   MIRATOS_MECAB_FUNCTIONS(MIRATOS_RESOLVE_FUNCTION)
                                               });
}

} // namespace speechlib
