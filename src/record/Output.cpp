/*
 * Chooses an output from a file name and writes pictures and sound to it, either as one media file
 * through FFmpeg or as numbered PNG files with a WAV file beside them. Control runs from
 * outputKindOf() to makeOutput(), then open(), any mix of writeFrame() and writeSound(), and at
 * last finish() or discard(). In a media file, pictures and sound both go through encode(), whose
 * packets libavformat hands back to writePacket() and seekTo(), which pass them to the project's
 * writer. The PNG output reuses the media file class for its sound. Failures return false and keep
 * the first message for error().
 */
#include "record/Output.h"

#include "platform/SafeWrite.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "record/AvLibraries.h"

#include <algorithm>
#include <vector>

namespace record {

namespace {

// The capture is the width without its leading zero: "5" for "%05d", empty for "%d".
const QRegularExpression &sequencePattern()
{
    static const QRegularExpression re(QStringLiteral("%0?(\\d*)d"));
    return re;
}

QString averror(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av().av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

} // namespace

// On success only *kind is written, on failure only *message, so a caller must not read kind after
// false.
bool outputKindOf(const QString &path, OutputKind *kind, QString *message)
{
    const QString name = QFileInfo(path).fileName();
    if (path.isEmpty() || name.isEmpty()) {
        *message = QStringLiteral("出力のファイル名がありません");
        return false;
    }
    // Only the file name is numbered, so a percent sign in a directory is refused before the name
    // is looked at.
    if (QFileInfo(path).path().contains(QLatin1Char('%'))) {
        *message = QStringLiteral("%d はファイル名の中にだけ書けます: %1").arg(path);
        return false;
    }
    const qsizetype marks = name.count(QLatin1Char('%'));
    if (marks > 0) {
        const QRegularExpressionMatch m = sequencePattern().match(name);
        // A single mark must belong to a valid pattern, with a width of at most two digits.
        // "shot%05d.png" passes; "100%.png" has a mark but no pattern, and "a%d_%d.png" has two
        // marks, so both are refused.
        if (marks != 1 || !m.hasMatch() || m.capturedLength(1) > 2) {
            *message = QStringLiteral("連番の書き方は %d か %05d です: %1").arg(name);
            return false;
        }
        if (!name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
            *message = QStringLiteral("連番は .png で書きます: %1").arg(name);
            return false;
        }
        *kind = OutputKind::PngSequence;
        return true;
    }
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix == QLatin1String("mp4"))
        *kind = OutputKind::Mp4;
    else if (suffix == QLatin1String("mov"))
        *kind = OutputKind::Mov;
    else if (suffix == QLatin1String("wav"))
        *kind = OutputKind::Wav;
    else {
        *message = QStringLiteral("出力は .mp4、.mov、.wav か %d の入った .png の名前です: %1").arg(name);
        return false;
    }
    return true;
}

// For "out/shot%05d.png" the name becomes "shotsound.png", then "shotsound.wav", and the result is
// "out/shotsound.wav".
QString soundFileOfSequence(const QString &pattern)
{
    const QFileInfo info(pattern);
    QString name = info.fileName();
    name.replace(sequencePattern(), QStringLiteral("sound"));
    name = QFileInfo(name).completeBaseName() + QStringLiteral(".wav");
    // QFileInfo gives "." for a bare name too, so a bare pattern yields a bare name, while one
    // written with "./" keeps its prefix.
    return info.path() == QLatin1String(".") && !pattern.startsWith(QLatin1String("./"))
               ? name
               : info.path() + QLatin1Char('/') + name;
}

// Expects a pattern that outputKindOf() accepted, since the match is used unchecked. The search
// starts after the last slash, or at 0 when there is none because lastIndexOf() then gives -1.
QString frameFileOfSequence(const QString &pattern, qint64 index)
{
    const QRegularExpressionMatch m =
        sequencePattern().match(pattern, pattern.lastIndexOf(QLatin1Char('/')) + 1);
    // The width is a minimum: with "%05d" index 42 gives "00042" and index 123456 keeps all six
    // digits. "%d" has width 0 and gets no padding.
    const int width = m.captured(1).isEmpty() ? 0 : m.captured(1).toInt();
    QString out = pattern;
    out.replace(m.capturedStart(), m.capturedLength(),
                QStringLiteral("%1").arg(index, width, 10, QLatin1Char('0')));
    return out;
}

namespace {

// A file written by libavformat through the safe writer: a temporary file beside the target,
// renamed over it at the end.
class MediaFile : public Output {
public:
    MediaFile(QString path, OutputKind kind)
        : m_path(std::move(path))
        , m_kind(kind)
        , m_writer(m_path)
    {
    }
    // Frees the FFmpeg objects while m_writer, a member, still exists; no trailer is written and
    // nothing is committed here.
    ~MediaFile() override { release(); }

    bool hasVideo() const override { return m_kind != OutputKind::Wav; }

    // Builds things in the order they depend on each other: library, target file, format context,
    // I/O context, streams, header. A failure part way leaves the earlier pieces in place for
    // release() to free.
    bool open(QSize frameSize, int fps) override
    {
        if (!loadAv())
            return fail(QStringLiteral("動画のライブラリ (FFmpeg) を読み込めません"));
        if (!m_writer.open())
            return fail(platform::describeWriteError(m_writer.status()));
        const char *format = m_kind == OutputKind::Mp4 ? "mp4" : m_kind == OutputKind::Mov ? "mov" : "wav";
        int ret = av().avformat_alloc_output_context2(&m_format, nullptr, format, nullptr);
        if (ret < 0 || !m_format)
            return fail(QStringLiteral("形式を作れません: %1").arg(averror(ret)));
        constexpr int kBuffer = 1 << 16;
        auto *buffer = static_cast<unsigned char *>(av().av_malloc(kBuffer));
        // The context is write-only, so there is no read callback. It keeps `this` as its opaque
        // pointer, so the object must stay at its address while m_io lives.
        m_io = av().avio_alloc_context(buffer, kBuffer, 1, this, nullptr, &MediaFile::writePacket,
                                       &MediaFile::seekTo);
        if (!m_io)
            return fail(QStringLiteral("メモリが足りません"));
        m_format->pb = m_io;
        // The custom I/O flag tells libavformat that pb belongs to the caller. The bit-exact flag
        // keeps build- and time-dependent data out of the file, so that equal input can give equal
        // files.
        m_format->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_BITEXACT;
        if (hasVideo() && !openVideo(frameSize, fps))
            return false;
        if (!openAudio())
            return false;
        // Every stream must exist before the header is written, and the muxer may change the
        // streams' time bases here, which is why encode() rescales.
        ret = av().avformat_write_header(m_format, nullptr);
        if (ret < 0)
            return fail(ioOr(QStringLiteral("書き始められません: %1").arg(averror(ret))));
        // Set only once the header is out; until then the write calls and finish() refuse to run.
        m_open = true;
        return true;
    }

    bool writeFrame(const QImage &frame, qint64 index) override
    {
        if (!m_open || !m_video)
            return false;
        // m_picture and m_scale are built for one size, and the scaler reads the bytes as BGRA, so
        // another size or pixel format would be misread.
        if (frame.width() != m_video->width || frame.height() != m_video->height ||
            frame.format() != QImage::Format_ARGB32)
            return fail(QStringLiteral("フレームの大きさが変わりました"));
        // The encoder may still hold a reference to the previous picture's buffer. This swaps in a
        // new buffer when the old one is shared; otherwise the scaler would paint over a frame
        // still waiting to be encoded.
        if (av().av_frame_make_writable(m_picture) < 0)
            return fail(QStringLiteral("メモリが足りません"));
        const uint8_t *src[1] = {frame.constBits()};
        const int stride[1] = {int(frame.bytesPerLine())};
        av().sws_scale(m_scale, src, stride, 0, frame.height(), m_picture->data, m_picture->linesize);
        // The time base is 1 / fps, so the frame index is the timestamp as it stands, and a
        // skipped index becomes a gap in time.
        m_picture->pts = index;
        return encode(m_video, m_videoStream, m_picture);
    }

    // Collects sound of any length and encodes it in whole chunks, keeping the rest in m_pending.
    bool writeSound(const float *samples, int frames) override
    {
        if (!m_open)
            return false;
        m_pending.insert(m_pending.end(), samples, samples + size_t(frames) * kChannels);
        // AAC demands a fixed frame size. PCM encoders report 0, for which 1024 is used: after 22
        // calls of 48 frames, 1056 are pending, one chunk goes out and 32 frames stay.
        const int chunk = m_audio->frame_size > 0 ? m_audio->frame_size : 1024;
        size_t used = 0;
        while (m_pending.size() - used >= size_t(chunk) * kChannels) {
            if (!encodeSound(m_pending.data() + used, chunk))
                return false;
            used += size_t(chunk) * kChannels;
        }
        m_pending.erase(m_pending.begin(), m_pending.begin() + qsizetype(used));
        return true;
    }

    // Order matters here: leftover sound, then both encoders drained, then the trailer, then the
    // I/O buffer flushed, and only then the commit. The target appears only if every step
    // succeeded.
    bool finish() override
    {
        if (!m_open)
            return false;
        // The last chunk may be shorter than the encoder's frame size, which is allowed only for
        // the final frame.
        if (!m_pending.empty() && !encodeSound(m_pending.data(), int(m_pending.size() / kChannels)))
            return false;
        m_pending.clear();
        // A null frame tells the encoder to give up the packets it has been holding back; without
        // it the end of the picture would be lost.
        if (m_video && !encode(m_video, m_videoStream, nullptr))
            return false;
        if (!encode(m_audio, m_audioStream, nullptr))
            return false;
        int ret = av().av_write_trailer(m_format);
        if (ret < 0)
            return fail(ioOr(QStringLiteral("書き終えられません: %1").arg(averror(ret))));
        av().avio_flush(m_io);
        // A write can fail inside the flush, which returns nothing, so both the I/O context and
        // the writer are asked.
        if (m_io->error < 0 || !m_writer.status().ok())
            return fail(ioOr(QStringLiteral("書けません")));
        m_open = false;
        // The FFmpeg objects go before the commit, so nothing that could write through m_writer is
        // left when the file is put in place.
        release();
        if (!m_writer.commit())
            return fail(platform::describeWriteError(m_writer.status()));
        return true;
    }

    void discard() override
    {
        m_open = false;
        release();
        m_writer.discard();
    }

    QString error() const override { return m_error; }

private:
    // Keeps the first message, because later failures usually follow from it, and returns false so
    // that callers can write `return fail(...)`.
    bool fail(const QString &message)
    {
        if (m_error.isEmpty())
            m_error = message;
        return false;
    }
    // FFmpeg sees only EIO from the callbacks, so when the writer has failed its own description
    // replaces the given message.
    QString ioOr(const QString &message) const
    {
        return m_writer.status().ok() ? message : platform::describeWriteError(m_writer.status());
    }

    static int writePacket(void *opaque, uint8_t *data, int size)
    {
        auto *self = static_cast<MediaFile *>(opaque);
        if (!self->m_writer.write(reinterpret_cast<const char *>(data), size))
            return AVERROR(EIO);
        self->m_position += size;
        // The size is the furthest point reached, not the sum of the writes. With 1000 bytes
        // written, going back to 40 and writing 8 leaves the position at 48 and the size at 1000.
        self->m_size = std::max(self->m_size, self->m_position);
        return size;
    }

    // Muxers go back to fill in sizes that were unknown when the header was written, so the target
    // must be seekable.
    static int64_t seekTo(void *opaque, int64_t offset, int whence)
    {
        auto *self = static_cast<MediaFile *>(opaque);
        // The force flag is a bit added to the mode and would spoil the comparisons below.
        whence &= ~AVSEEK_FORCE;
        // This is a question, not a move: it answers with the size and leaves the position alone.
        if (whence == AVSEEK_SIZE)
            return self->m_size;
        const int64_t target = whence == SEEK_SET   ? offset
                               : whence == SEEK_CUR ? self->m_position + offset
                               : whence == SEEK_END ? self->m_size + offset
                                                    : -1;
        if (target < 0 || !self->m_writer.seek(target))
            return AVERROR(EIO);
        self->m_position = target;
        return target;
    }

    // Sets up the encoder, its stream, one reusable picture and the colour conversion, for ProRes
    // in ".mov" and H.264 otherwise.
    bool openVideo(QSize size, int fps)
    {
        const bool prores = m_kind == OutputKind::Mov;
        const AVCodec *codec = prores ? av().avcodec_find_encoder_by_name("prores_ks")
                                      : av().avcodec_find_encoder_by_name("libx264");
        if (!codec)
            return fail(QStringLiteral("動画の符号器 %1 がありません").arg(prores ? "prores_ks" : "libx264"));
        m_videoStream = av().avformat_new_stream(m_format, nullptr);
        m_video = av().avcodec_alloc_context3(codec);
        if (!m_videoStream || !m_video)
            return fail(QStringLiteral("メモリが足りません"));
        m_video->width = size.width();
        m_video->height = size.height();
        m_video->time_base = AVRational{1, fps};
        m_video->framerate = AVRational{fps, 1};
        m_video->sample_aspect_ratio = AVRational{1, 1};
        // ProRes keeps an alpha plane and full colour resolution. The H.264 format has no alpha
        // and halves the colour planes both ways, hence the even frame size asked for.
        const AVPixelFormat pixels = prores ? AV_PIX_FMT_YUVA444P10LE : AV_PIX_FMT_YUV420P;
        m_video->pix_fmt = pixels;
        // Zero lets the codec choose its number of threads.
        m_video->thread_count = 0;
        m_video->flags |= AV_CODEC_FLAG_BITEXACT;
        // Some containers store the codec's set-up data once in their header. The encoder must
        // know this before it is opened, or it puts that data in the stream instead.
        if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
            m_video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary *options = nullptr;
        if (prores) {
            av().av_dict_set(&options, "profile", "4444", 0);
            av().av_dict_set(&options, "alpha_bits", "16", 0);
            av().av_dict_set(&options, "vendor", "apl0", 0);
            // The finest quantiser: the board's colours come back within a few levels (ProRes is lossy).
            m_video->flags |= AV_CODEC_FLAG_QSCALE;
            // Quality is given in lambda units, so quantiser 1 is multiplied by FF_QP2LAMBDA.
            m_video->global_quality = FF_QP2LAMBDA * 1;
        } else {
            av().av_dict_set(&options, "preset", "veryfast", 0);
            av().av_dict_set(&options, "crf", "16", 0);
            // A key frame comes at least every two seconds, 120 frames at 60 per second, which
            // bounds how far a player must decode after a seek.
            m_video->gop_size = fps * 2;
        }
        int ret = av().avcodec_open2(m_video, codec, &options);
        // Opening leaves the options it did not use in the dictionary, so it is freed before the
        // result is tested, on success and failure alike.
        av().av_dict_free(&options);
        if (ret < 0)
            return fail(QStringLiteral("動画の符号器を開けません: %1").arg(averror(ret)));
        // Copied after opening, because the encoder fills in its set-up data only then.
        av().avcodec_parameters_from_context(m_videoStream->codecpar, m_video);
        // Only a hint to the muxer, which settles the final value when the header is written.
        m_videoStream->time_base = m_video->time_base;
        m_videoStream->avg_frame_rate = m_video->framerate;
        m_picture = av().av_frame_alloc();
        if (!m_picture)
            return fail(QStringLiteral("メモリが足りません"));
        m_picture->format = pixels;
        m_picture->width = size.width();
        m_picture->height = size.height();
        if (av().av_frame_get_buffer(m_picture, 0) < 0)
            return fail(QStringLiteral("メモリが足りません"));
        // QImage::Format_ARGB32 is B, G, R, A in memory on a little-endian machine.
        m_scale = av().sws_getContext(size.width(), size.height(), AV_PIX_FMT_BGRA, size.width(),
                                      size.height(), pixels, SWS_POINT | SWS_ACCURATE_RND | SWS_BITEXACT,
                                      nullptr, nullptr, nullptr);
        if (!m_scale)
            return fail(QStringLiteral("色の変換を作れません"));
        return true;
    }

    // Sets up the sound encoder. The sample format chosen here decides which branch encodeSound()
    // takes, so a new codec needs a matching branch there.
    bool openAudio()
    {
        const char *name = m_kind == OutputKind::Mp4   ? "aac"
                           : m_kind == OutputKind::Mov ? "pcm_s16le"
                                                       : "pcm_f32le";
        const AVCodec *codec = av().avcodec_find_encoder_by_name(name);
        if (!codec)
            return fail(QStringLiteral("音の符号器 %1 がありません").arg(name));
        m_audioStream = av().avformat_new_stream(m_format, nullptr);
        m_audio = av().avcodec_alloc_context3(codec);
        if (!m_audioStream || !m_audio)
            return fail(QStringLiteral("メモリが足りません"));
        m_audio->sample_rate = kSampleRate;
        av().av_channel_layout_default(&m_audio->ch_layout, kChannels);
        m_audio->sample_fmt = m_kind == OutputKind::Mp4   ? AV_SAMPLE_FMT_FLTP
                              : m_kind == OutputKind::Mov ? AV_SAMPLE_FMT_S16
                                                          : AV_SAMPLE_FMT_FLT;
        // One tick is one sample frame, so sound timestamps are plain counts of samples.
        m_audio->time_base = AVRational{1, kSampleRate};
        m_audio->flags |= AV_CODEC_FLAG_BITEXACT;
        // Only AAC needs a target rate; for PCM it follows from the sample format and rate.
        if (m_kind == OutputKind::Mp4)
            m_audio->bit_rate = 192000;
        if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
            m_audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        int ret = av().avcodec_open2(m_audio, codec, nullptr);
        if (ret < 0)
            return fail(QStringLiteral("音の符号器を開けません: %1").arg(averror(ret)));
        av().avcodec_parameters_from_context(m_audioStream->codecpar, m_audio);
        m_audioStream->time_base = m_audio->time_base;
        m_sound = av().av_frame_alloc();
        if (!m_sound)
            return fail(QStringLiteral("メモリが足りません"));
        return true;
    }

    bool encodeSound(const float *samples, int frames)
    {
        // The encoder may keep a reference to the last buffer, so this one is let go and a new one
        // allocated. The unref also resets the frame's fields, which is why all of them are set
        // again.
        av().av_frame_unref(m_sound);
        m_sound->format = m_audio->sample_fmt;
        m_sound->sample_rate = kSampleRate;
        av().av_channel_layout_copy(&m_sound->ch_layout, &m_audio->ch_layout);
        m_sound->nb_samples = frames;
        if (av().av_frame_get_buffer(m_sound, 0) < 0)
            return fail(QStringLiteral("メモリが足りません"));
        switch (m_audio->sample_fmt) {
        // Planar format: each channel has its own array. Input L0 R0 L1 R1 becomes L0 L1 and R0
        // R1.
        case AV_SAMPLE_FMT_FLTP: {
            auto *left = reinterpret_cast<float *>(m_sound->data[0]);
            auto *right = reinterpret_cast<float *>(m_sound->data[1]);
            for (int f = 0; f < frames; ++f) {
                left[f] = samples[2 * f];
                right[f] = samples[2 * f + 1];
            }
            break;
        }
        case AV_SAMPLE_FMT_S16: {
            auto *out = reinterpret_cast<int16_t *>(m_sound->data[0]);
            // Clamping comes before the conversion because a mix can exceed full range: 1.5
            // becomes 1.0 and then 32767, where the unclamped 49151 would not fit in 16 bits.
            for (int i = 0; i < frames * kChannels; ++i)
                out[i] = int16_t(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
            break;
        }
        default:
            // The float format takes the samples as they are, so values beyond full range are
            // kept.
            std::copy(samples, samples + size_t(frames) * kChannels,
                      reinterpret_cast<float *>(m_sound->data[0]));
        }
        // The timestamp is the number of frames sent before this chunk, so sound is continuous by
        // construction: chunks of 1024 start at 0, 1024, 2048.
        m_sound->pts = m_samplesWritten;
        m_samplesWritten += frames;
        return encode(m_audio, m_audioStream, m_sound);
    }

    // Sends one frame, or null to drain, and writes every packet that is ready. One frame may
    // yield no packet or several, since encoders hold frames back.
    bool encode(AVCodecContext *codec, AVStream *stream, AVFrame *frame)
    {
        int ret = av().avcodec_send_frame(codec, frame);
        if (ret < 0)
            return fail(QStringLiteral("符号化できません: %1").arg(averror(ret)));
        AVPacket *packet = av().av_packet_alloc();
        for (;;) {
            ret = av().avcodec_receive_packet(codec, packet);
            // EAGAIN means the encoder wants more input and EOF that draining is complete; both
            // are the normal way out.
            if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
                break;
            if (ret < 0) {
                av().av_packet_free(&packet);
                return fail(QStringLiteral("符号化できません: %1").arg(averror(ret)));
            }
            // Converts from the encoder's ticks to the stream's. If the muxer chose 1/15360 for 60
            // fps video, frame 2 becomes 2 * 15360 / 60 = 512.
            av().av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // Takes over the packet's data and leaves it blank, so the same packet serves the next
            // round. It may hold packets back to put sound and picture in time order.
            ret = av().av_interleaved_write_frame(m_format, packet);
            if (ret < 0) {
                av().av_packet_free(&packet);
                return fail(ioOr(QStringLiteral("書けません: %1").arg(averror(ret))));
            }
        }
        av().av_packet_free(&packet);
        return true;
    }

    // May run more than once, as after finish() and again from the destructor: each pointer it
    // frees is null afterwards and skipped or ignored the next time.
    void release()
    {
        if (!loadAv())
            return; // nothing of FFmpeg's was made
        if (m_scale)
            av().sws_freeContext(m_scale);
        m_scale = nullptr;
        av().av_frame_free(&m_picture);
        av().av_frame_free(&m_sound);
        av().avcodec_free_context(&m_video);
        av().avcodec_free_context(&m_audio);
        if (m_format) {
            // The I/O context is this class's own and is freed separately below.
            m_format->pb = nullptr;
            av().avformat_free_context(m_format);
            m_format = nullptr;
        }
        if (m_io) {
            // Freed through the context, not through the pointer given in open(), because
            // libavformat may have replaced the buffer. Freeing the context does not free it.
            av().av_freep(&m_io->buffer);
            av().avio_context_free(&m_io);
        }
    }

    // Must stay declared before m_writer, which is constructed from it.
    QString m_path;
    OutputKind m_kind;
    platform::SafeWriter m_writer;
    QString m_error;
    bool m_open = false;
    AVFormatContext *m_format = nullptr;
    AVIOContext *m_io = nullptr;
    int64_t m_position = 0;
    int64_t m_size = 0;
    AVCodecContext *m_video = nullptr;
    AVCodecContext *m_audio = nullptr;
    // The streams belong to m_format and are freed with it.
    AVStream *m_videoStream = nullptr;
    AVStream *m_audioStream = nullptr;
    AVFrame *m_picture = nullptr;
    AVFrame *m_sound = nullptr;
    SwsContext *m_scale = nullptr;
    int64_t m_samplesWritten = 0;
    // Interleaved samples not yet encoded; after a successful writeSound() less than one chunk
    // remains.
    std::vector<float> m_pending;
};

// One PNG per frame, each written whole through the safe writer, and the sound beside them.
class PngSequence : public Output {
public:
    // m_sound is built from m_pattern, so m_pattern must stay declared first.
    explicit PngSequence(QString pattern)
        : m_pattern(std::move(pattern))
        , m_sound(makeOutput(soundFileOfSequence(m_pattern), OutputKind::Wav))
    {
    }
    ~PngSequence() override
    {
        // Unless finish() succeeded or discard() already ran, the frames written so far are
        // removed.
        if (!m_finished)
            discard();
    }

    bool hasVideo() const override { return true; }
    // Only the sound file is opened here; each picture opens and completes its own file.
    bool open(QSize frameSize, int fps) override
    {
        if (!m_sound->open(frameSize, fps))
            return fail(m_sound->error());
        return true;
    }
    bool writeFrame(const QImage &frame, qint64 index) override
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // PNG stores straight alpha in RGBA order. Quality 100 asks for the least compression,
        // which costs space but no picture quality.
        if (!frame.convertToFormat(QImage::Format_RGBA8888).save(&buffer, "PNG", 100))
            return fail(QStringLiteral("PNG を作れません"));
        const QString file = frameFileOfSequence(m_pattern, index);
        const platform::WriteStatus status = platform::writeDocument(file, bytes);
        if (!status.ok())
            return fail(QStringLiteral("%1: %2").arg(file, platform::describeWriteError(status)));
        // Only files that were written completely are listed, so discard() removes just what this
        // run put there.
        m_written.append(file);
        return true;
    }
    bool writeSound(const float *samples, int frames) override
    {
        if (!m_sound->writeSound(samples, frames))
            return fail(m_sound->error());
        return true;
    }
    // The pictures are already in place by now, so only the sound remains to be completed. If that
    // fails, m_finished stays false and the destructor removes the pictures.
    bool finish() override
    {
        if (!m_sound->finish())
            return fail(m_sound->error());
        m_finished = true;
        return true;
    }
    void discard() override
    {
        m_sound->discard();
        for (const QString &file : std::as_const(m_written))
            QFile::remove(file);
        m_written.clear();
        m_finished = true;
    }
    QString error() const override { return m_error; }

private:
    bool fail(const QString &message)
    {
        if (m_error.isEmpty())
            m_error = message;
        return false;
    }

    QString m_pattern;
    std::unique_ptr<Output> m_sound;
    QStringList m_written;
    bool m_finished = false;
    QString m_error;
};

} // namespace

// Makes the object only; no file is touched until open(). The kind is taken as given and not
// checked against the path.
std::unique_ptr<Output> makeOutput(const QString &path, OutputKind kind)
{
    if (kind == OutputKind::PngSequence)
        return std::make_unique<PngSequence>(path);
    return std::make_unique<MediaFile>(path, kind);
}

} // namespace record
