/*
 * Opens the four FFmpeg libraries at run time and gathers their functions into one table. The
 * first loadAv() runs loadAll(), which opens each library into a table of its own and then copies
 * the pointers into a single AvApi; av() hands that table out by reference. Callers therefore need
 * a loadAv() that returned non-null before they use av().
 */
#include "record/AvLibraries.h"

#include "MiratosLibraries.h"

namespace record {

namespace {

// One table per library, since each is opened (and can fail) on its own.
struct AvutilApi {
    MIRATOS_AVUTIL_FUNCTIONS(MIRATOS_LIBRARY_FUNCTION)
};
struct AvcodecApi {
    MIRATOS_AVCODEC_FUNCTIONS(MIRATOS_LIBRARY_FUNCTION)
};
struct AvformatApi {
    MIRATOS_AVFORMAT_FUNCTIONS(MIRATOS_LIBRARY_FUNCTION)
};
struct SwscaleApi {
    MIRATOS_SWSCALE_FUNCTIONS(MIRATOS_LIBRARY_FUNCTION)
};

// Relies on locals named table and from where it is expanded: av_frame_alloc becomes
// table.av_frame_alloc = from->av_frame_alloc.
#define MIRATOS_COPY_FUNCTION(name) table.name = from->name;

const AvApi *loadAll()
{
    const auto *util = platform::loadLibraryOnce<AvutilApi>(
        MIRATOS_SONAME_AVUTIL, [](platform::SharedLibrary &library, AvutilApi &api) {
            MIRATOS_AVUTIL_FUNCTIONS(MIRATOS_RESOLVE_FUNCTION)
        });
    const auto *codec = platform::loadLibraryOnce<AvcodecApi>(
        MIRATOS_SONAME_AVCODEC, [](platform::SharedLibrary &library, AvcodecApi &api) {
            MIRATOS_AVCODEC_FUNCTIONS(MIRATOS_RESOLVE_FUNCTION)
        });
    const auto *format = platform::loadLibraryOnce<AvformatApi>(
        MIRATOS_SONAME_AVFORMAT, [](platform::SharedLibrary &library, AvformatApi &api) {
            MIRATOS_AVFORMAT_FUNCTIONS(MIRATOS_RESOLVE_FUNCTION)
        });
    const auto *scale = platform::loadLibraryOnce<SwscaleApi>(
        MIRATOS_SONAME_SWSCALE, [](platform::SharedLibrary &library, SwscaleApi &api) {
            MIRATOS_SWSCALE_FUNCTIONS(MIRATOS_RESOLVE_FUNCTION)
        });
    // Tested after all four attempts, so one failure does not keep the others from being tried.
    if (!util || !codec || !format || !scale)
        return nullptr;
    static AvApi table;
    {
        const auto *from = util;
        MIRATOS_AVUTIL_FUNCTIONS(MIRATOS_COPY_FUNCTION)
    }
    {
        const auto *from = codec;
        MIRATOS_AVCODEC_FUNCTIONS(MIRATOS_COPY_FUNCTION)
    }
    {
        const auto *from = format;
        MIRATOS_AVFORMAT_FUNCTIONS(MIRATOS_COPY_FUNCTION)
    }
    {
        const auto *from = scale;
        MIRATOS_SWSCALE_FUNCTIONS(MIRATOS_COPY_FUNCTION)
    }
    // FFmpeg's own chatter (the encoder's settings and statistics) stays out of the messages.
    table.av_log_set_level(AV_LOG_ERROR);
    return &table;
}

#undef MIRATOS_COPY_FUNCTION

} // namespace

const AvApi *loadAv()
{
    // The static keeps a null result too, so a failed load is not tried again in this process.
    static const AvApi *const api = loadAll();
    return api;
}

const AvApi &av()
{
    return *loadAv();
}

} // namespace record
