/*
 * Gives each FFmpeg library a loader that fills its own table of function pointers from the lists
 * in the header. load() calls the four loaders in turn and tells whether all succeeded. The inline
 * accessors in the header call the same loaders and dereference the result, so they need a load()
 * that returned true first.
 */
#include "record/FfmpegLibraries.h"

#include "MiratosLibraries.h"

namespace ffmpeg {

// Null when the library cannot be had. The lambda applies the resolve macro to each listed
// function, so one left off the list has no entry in the table.
const AvutilApi *loadAvutil()
{
    return platform::loadLibraryOnce<AvutilApi>(MIRATOS_SONAME_AVUTIL,
                                                [](platform::SharedLibrary &library, AvutilApi &api) {
                                                    MIRATOS_AVUTIL_FUNCTIONS(MIRATOS_RESOLVE_FUNCTION)
                                                });
}

const AvcodecApi *loadAvcodec()
{
    return platform::loadLibraryOnce<AvcodecApi>(MIRATOS_SONAME_AVCODEC,
                                                 [](platform::SharedLibrary &library, AvcodecApi &api) {
                                                     MIRATOS_AVCODEC_FUNCTIONS(MIRATOS_RESOLVE_FUNCTION)
                                                 });
}

const AvformatApi *loadAvformat()
{
    return platform::loadLibraryOnce<AvformatApi>(MIRATOS_SONAME_AVFORMAT,
                                                  [](platform::SharedLibrary &library, AvformatApi &api) {
                                                      MIRATOS_AVFORMAT_FUNCTIONS(MIRATOS_RESOLVE_FUNCTION)
                                                  });
}

const SwscaleApi *loadSwscale()
{
    return platform::loadLibraryOnce<SwscaleApi>(MIRATOS_SONAME_SWSCALE,
                                                 [](platform::SharedLibrary &library, SwscaleApi &api) {
                                                     MIRATOS_SWSCALE_FUNCTIONS(MIRATOS_RESOLVE_FUNCTION)
                                                 });
}

bool load(QString *missing)
{
    const auto note = [missing](const char *soname) {
        if (missing)
            *missing = QStringLiteral("%1 を読み込めません").arg(QString::fromLatin1(soname));
        return false;
    };
    // Stops at the first failure, so missing names one library even if several are absent.
    if (!loadAvutil())
        return note(MIRATOS_SONAME_AVUTIL);
    if (!loadAvcodec())
        return note(MIRATOS_SONAME_AVCODEC);
    if (!loadAvformat())
        return note(MIRATOS_SONAME_AVFORMAT);
    if (!loadSwscale())
        return note(MIRATOS_SONAME_SWSCALE);
    return true;
}

} // namespace ffmpeg
