/*
 * Turns a video file back into pictures or raw yuv420p planes and measures how close two sets of
 * planes are. eachFrame opens the file, picks its best video stream and hands every decoded frame
 * to a callback; decodeFrames and decodePlanes differ only in what that callback copies out.
 * toPlanes converts a picture with the same scaler flags, so that psnr can compare it with decoded
 * planes. A file that cannot be opened, or has no video stream, gives an empty list and no error.
 */
#include "MediaDecode.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <functional>
#include <limits>

namespace mediadecode {

namespace {

// The same AVFrame is used again for the next picture, so take must copy whatever it wants to
// keep.
void eachFrame(const QString &path, const std::function<void(AVFrame *)> &take)
{
    AVFormatContext *format = nullptr;
    // On failure FFmpeg frees the context itself, so there is nothing to close before returning.
    if (avformat_open_input(&format, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return;
    avformat_find_stream_info(format, nullptr);
    const AVCodec *codec = nullptr;
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream >= 0 && codec) {
        AVCodecContext *ctx = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(ctx, format->streams[stream]->codecpar);
        if (avcodec_open2(ctx, codec, nullptr) == 0) {
            AVPacket *packet = av_packet_alloc();
            AVFrame *frame = av_frame_alloc();
            // One packet may give no frame, one or several. The loop ends when the decoder wants
            // more input or has reached its end.
            const auto drain = [&] {
                while (avcodec_receive_frame(ctx, frame) == 0)
                    take(frame);
            };
            while (av_read_frame(format, packet) >= 0) {
                if (packet->stream_index == stream && avcodec_send_packet(ctx, packet) == 0)
                    drain();
                // Each read hands over a new reference, also for packets of other streams, so it
                // is released whether or not it was decoded.
                av_packet_unref(packet);
            }
            // A null packet tells the decoder that the input is over. It then gives out the frames
            // it held back for reordering; without this the last ones could be missing.
            avcodec_send_packet(ctx, nullptr);
            drain();
            av_frame_free(&frame);
            av_packet_free(&packet);
        }
        avcodec_free_context(&ctx);
    }
    avformat_close_input(&format);
}

} // namespace

QList<QImage> decodeFrames(const QString &path)
{
    QList<QImage> out;
    eachFrame(path, [&out](AVFrame *frame) {
        // ARGB32 is one 32-bit value per pixel, which lies in memory as B, G, R, A on a
        // little-endian machine, hence BGRA below. Both sizes are equal, so only the format is
        // converted.
        QImage image(frame->width, frame->height, QImage::Format_ARGB32);
        SwsContext *sws = sws_getContext(
            frame->width, frame->height, AVPixelFormat(frame->format), frame->width, frame->height,
            AV_PIX_FMT_BGRA, SWS_POINT | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
        uint8_t *dst[1] = {image.bits()};
        const int stride[1] = {int(image.bytesPerLine())};
        sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
        sws_freeContext(sws);
        out.append(image);
    });
    return out;
}

QList<Planes> decodePlanes(const QString &path)
{
    QList<Planes> out;
    eachFrame(path, [&out](AVFrame *frame) {
        Planes p;
        const int w = frame->width, h = frame->height;
        // Rows are copied one by one because linesize may be wider than the picture. A 6x4 frame
        // gives 24 bytes of y and 6 each of u and v, whose planes have half the width and height.
        for (int row = 0; row < h; ++row)
            p.y.append(reinterpret_cast<const char *>(frame->data[0] + row * frame->linesize[0]), w);
        for (int row = 0; row < h / 2; ++row) {
            p.u.append(reinterpret_cast<const char *>(frame->data[1] + row * frame->linesize[1]), w / 2);
            p.v.append(reinterpret_cast<const char *>(frame->data[2] + row * frame->linesize[2]), w / 2);
        }
        out.append(p);
    });
    return out;
}

Planes toPlanes(const QImage &image)
{
    const int w = image.width(), h = image.height();
    AVFrame *frame = av_frame_alloc();
    // Format and size must be set before av_frame_get_buffer, which works out the planes from
    // them.
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = w;
    frame->height = h;
    av_frame_get_buffer(frame, 0);
    SwsContext *sws = sws_getContext(w, h, AV_PIX_FMT_BGRA, w, h, AV_PIX_FMT_YUV420P,
                                     SWS_POINT | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
    const uint8_t *src[1] = {image.constBits()};
    const int stride[1] = {int(image.bytesPerLine())};
    sws_scale(sws, src, stride, 0, h, frame->data, frame->linesize);
    sws_freeContext(sws);
    Planes p;
    for (int row = 0; row < h; ++row)
        p.y.append(reinterpret_cast<const char *>(frame->data[0] + row * frame->linesize[0]), w);
    for (int row = 0; row < h / 2; ++row) {
        p.u.append(reinterpret_cast<const char *>(frame->data[1] + row * frame->linesize[1]), w / 2);
        p.v.append(reinterpret_cast<const char *>(frame->data[2] + row * frame->linesize[2]), w / 2);
    }
    av_frame_free(&frame);
    return p;
}

double psnr(const Planes &a, const Planes &b)
{
    double sum = 0;
    qint64 count = 0;
    for (const auto &[x, y] : {std::pair{&a.y, &b.y}, std::pair{&a.u, &b.u}, std::pair{&a.v, &b.v}}) {
        if (x->size() != y->size())
            return 0;
        for (qsizetype i = 0; i < x->size(); ++i) {
            // The cast to quint8 matters where char is signed: a byte of 200 would otherwise read
            // as -56.
            const double d = double(quint8(x->at(i))) - double(quint8(y->at(i)));
            sum += d * d;
        }
        count += x->size();
    }
    // Equal planes stop here, and so do empty ones, so the division below never has a zero count.
    // If every byte is off by 5, the mean square is 25 and the result about 34.2 dB.
    if (sum == 0)
        return std::numeric_limits<double>::infinity();
    return 10.0 * std::log10(255.0 * 255.0 / (sum / double(count)));
}

} // namespace mediadecode
