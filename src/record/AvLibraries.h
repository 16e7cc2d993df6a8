#pragma once

#include "platform/SharedLibrary.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

// FFmpeg's libraries, opened when the first video or sound file is written (platform/SharedLibrary.h),
// so that the board starts without loading the codecs a render or a recording needs. loadAv() opens
// the four at once (null when one cannot be had, its message written to standard error once); av()
// is the table after a loadAv() that succeeded.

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

namespace record {

struct AvApi {
    MIRATOS_AVUTIL_FUNCTIONS(MIRATOS_LIBRARY_FUNCTION)
    MIRATOS_AVCODEC_FUNCTIONS(MIRATOS_LIBRARY_FUNCTION)
    MIRATOS_AVFORMAT_FUNCTIONS(MIRATOS_LIBRARY_FUNCTION)
    MIRATOS_SWSCALE_FUNCTIONS(MIRATOS_LIBRARY_FUNCTION)
};

const AvApi *loadAv();
// The loaded table; only after a loadAv() that succeeded.
const AvApi &av();

} // namespace record
