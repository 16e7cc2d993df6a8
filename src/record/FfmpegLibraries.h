#pragma once

#include "platform/SharedLibrary.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

// FFmpeg, opened at its first use (platform/SharedLibrary.h): when a recording or a render makes
// its first output. Linked, its libraries and theirs (about a hundred codecs and their helpers)
// were loaded and relocated before the board's first window. ffmpeg::load() opens the four
// libraries (false when one cannot be, its message written to standard error once).
//
// record/FfmpegCalls.h, included last by the files that call FFmpeg, sends each call of a listed
// function through its table. A function used anew is added to its list here.

// clang-format off
#define MIRATOS_AVUTIL_FUNCTIONS(X) \
    X(av_channel_layout_copy) \
    X(av_channel_layout_default) \
    X(av_dict_free) \
    X(av_dict_set) \
    X(av_frame_alloc) \
    X(av_frame_free) \
    X(av_frame_get_buffer) \
    X(av_frame_make_writable) \
    X(av_frame_unref) \
    X(av_freep) \
    X(av_log_set_level) \
    X(av_malloc) \
    X(av_strerror)
#define MIRATOS_AVCODEC_FUNCTIONS(X) \
    X(av_packet_alloc) \
    X(av_packet_free) \
    X(av_packet_rescale_ts) \
    X(avcodec_alloc_context3) \
    X(avcodec_find_encoder_by_name) \
    X(avcodec_free_context) \
    X(avcodec_open2) \
    X(avcodec_parameters_from_context) \
    X(avcodec_receive_packet) \
    X(avcodec_send_frame)
#define MIRATOS_AVFORMAT_FUNCTIONS(X) \
    X(av_interleaved_write_frame) \
    X(av_write_trailer) \
    X(avformat_alloc_output_context2) \
    X(avformat_free_context) \
    X(avformat_new_stream) \
    X(avformat_write_header) \
    X(avio_alloc_context) \
    X(avio_context_free) \
    X(avio_flush)
#define MIRATOS_SWSCALE_FUNCTIONS(X) \
    X(sws_freeContext) \
    X(sws_getContext) \
    X(sws_scale)
// clang-format on

namespace ffmpeg {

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

const AvutilApi *loadAvutil();
const AvcodecApi *loadAvcodec();
const AvformatApi *loadAvformat();
const SwscaleApi *loadSwscale();

// All four; the message of the first that cannot be loaded in missing, when given.
bool load(QString *missing = nullptr);

inline const AvutilApi &libAvutil()
{
    return *loadAvutil();
}
inline const AvcodecApi &libAvcodec()
{
    return *loadAvcodec();
}
inline const AvformatApi &libAvformat()
{
    return *loadAvformat();
}
inline const SwscaleApi &libSwscale()
{
    return *loadSwscale();
}

} // namespace ffmpeg
