// video_encoder.cpp -- the FFmpeg side of an export.
#include "video/video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <vector>

namespace {

// Encodes pictures and 16-bit stereo sound into one media file through FFmpeg. A recipe picks
// container and codecs; opening builds the container, the streams, then the file and its header.
// Each picture is enlarged, converted and sent at once, while sound passes through a resampler and
// a sample queue that cuts it into the frame size the encoder wants. Both kinds end in the same
// send-and-drain step, which hands packets to the container. Finishing must come before closing,
// which releases whatever was built, even after a failed opening.
constexpr int kSourceWidth = 640;
constexpr int kSourceHeight = 480;
constexpr int kMixRate = 44100;
// One picture every 32 ms: 125/4 pictures a second.
constexpr AVRational kPictureTime = {4, 125};

// What each format is made of. The x264 settings were chosen by measuring a
// whole recorded game (seven minutes) on two cores: "veryfast" at crf 24,
// tuned for fidelity rather than for the eye's masking (sharp pixel edges
// suffer most from the latter), keeps every frame above 30 dB against the
// game's own picture at under 8 MB a minute, and encodes ten times faster
// than the game plays. 4:2:0 alone costs about 35 dB on these pictures.
struct FormatRecipe {
    ExportFormat format;
    const char* muxer;
    const char* videoCodec;  // nullptr: sound only
    const char* audioCodec;
    int audioRate;
    int64_t audioBitRate;  // 0: uncompressed
};

constexpr FormatRecipe kRecipes[] = {
    {ExportFormat::Mp4, "mp4", "libx264", "aac", 44100, 160000},
    {ExportFormat::Webm, "webm", "libvpx-vp9", "libopus", 48000, 128000},
    {ExportFormat::Mkv, "matroska", "libx264", "libopus", 48000, 128000},
    {ExportFormat::Wav, "wav", nullptr, "pcm_s16le", 44100, 0},
};

// The result points into a static table, so the encoder can keep it for its whole life. An
// unlisted format gets the first row, MP4.
const FormatRecipe& RecipeFor(ExportFormat format) {
    for (const FormatRecipe& recipe : kRecipes)
        if (recipe.format == format) return recipe;
    return kRecipes[0];
}

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

// Owns everything it points to except the recipe and the two streams, which belong to the
// container. Pointers start null and are filled in step by step, so closing works from any
// half-built state. Without a video codec the video members stay null.
struct VideoEncoder {
    const FormatRecipe* recipe = nullptr;
    int scale = 1;
    AVFormatContext* container = nullptr;
    bool fileOpen = false;
    bool headerWritten = false;

    AVStream* videoStream = nullptr;
    AVCodecContext* video = nullptr;
    AVFrame* picture = nullptr;  // the encoder's frame, in its pixel format
    SwsContext* converter = nullptr;
    std::vector<uint32_t> scaled;  // the picture grown by whole pixels, before conversion
    // Doubles as the next timestamp in units of 32 ms: picture 250 stands at 8 s.
    int64_t picturesSent = 0;

    AVStream* audioStream = nullptr;
    AVCodecContext* audio = nullptr;
    SwrContext* resampler = nullptr;
    AVAudioFifo* fifo = nullptr;  // converted samples waiting for a whole encoder frame
    AVFrame* soundFrame = nullptr;
    int64_t samplesSent = 0;

    AVPacket* packet = nullptr;
};

namespace {

// `what` may be empty where the library's reason says it all ("No space left on device").
bool Fail(std::string& error, const std::string& what, int code) {
    // Only negative codes carry a library reason; 0 leaves the text alone. The constant false lets
    // callers report and return in one statement.
    const std::string reason = code < 0 ? AvError(code) : std::string();
    error = what.empty() ? reason : reason.empty() ? what : what + ": " + reason;
    return false;
}

// Writes out every packet the encoder has ready.
bool DrainEncoder(VideoEncoder* encoder, AVCodecContext* codec, AVStream* stream, std::string& error) {
    for (;;) {
        int result = avcodec_receive_packet(codec, encoder->packet);
        // EAGAIN means the encoder wants more input, EOF that it is fully flushed; both end the
        // drain normally.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0) return Fail(error, "the encoder failed", result);
        // The encoder counts in its own time base and the container may have chosen another when
        // its header was written: in Matroska's milliseconds picture 10 becomes 320.
        av_packet_rescale_ts(encoder->packet, codec->time_base, stream->time_base);
        encoder->packet->stream_index = stream->index;
        // This call takes over the packet's data and leaves the packet blank for reuse, also on
        // failure. It holds packets back as needed to interleave sound and pictures by time.
        result = av_interleaved_write_frame(encoder->container, encoder->packet);
        if (result < 0) return Fail(error, "", result);
    }
}

bool SendToEncoder(VideoEncoder* encoder, AVCodecContext* codec, AVStream* stream, AVFrame* frame,
                   std::string& error) {
    // A null frame starts the flush. Draining after every send keeps the encoder from refusing the
    // next frame because its output is full.
    int result = avcodec_send_frame(codec, frame);
    if (result < 0) return Fail(error, "the encoder refused a frame", result);
    return DrainEncoder(encoder, codec, stream, error);
}

bool OpenVideoStream(VideoEncoder* encoder, std::string& error) {
    const AVCodec* codec = avcodec_find_encoder_by_name(encoder->recipe->videoCodec);
    if (!codec) return Fail(error, std::string("this system's FFmpeg has no ") + encoder->recipe->videoCodec, 0);
    encoder->videoStream = avformat_new_stream(encoder->container, nullptr);
    encoder->video = avcodec_alloc_context3(codec);
    if (!encoder->videoStream || !encoder->video) return Fail(error, "out of memory", 0);
    AVCodecContext* video = encoder->video;
    video->width = kSourceWidth * encoder->scale;
    video->height = kSourceHeight * encoder->scale;
    video->time_base = kPictureTime;
    video->framerate = av_inv_q(kPictureTime);
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    video->gop_size = 125;  // a key frame every 4 s, for seeking
    // The conversion below uses the standard-definition matrix; say so, so players agree.
    video->colorspace = AVCOL_SPC_SMPTE170M;
    video->color_primaries = AVCOL_PRI_SMPTE170M;
    video->color_trc = AVCOL_TRC_SMPTE170M;
    video->color_range = AVCOL_RANGE_MPEG;
    // Such containers keep the codec's set-up data in the file header, not in the stream, and the
    // encoder must know before it is opened.
    if (encoder->container->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (encoder->recipe->format == ExportFormat::Webm) {
        av_opt_set(video->priv_data, "deadline", "realtime", 0);
        av_opt_set_int(video->priv_data, "cpu-used", 8, 0);
        av_opt_set_int(video->priv_data, "crf", 32, 0);
        av_opt_set_int(video->priv_data, "row-mt", 1, 0);
        // With libvpx a crf works as pure constant quality only when the bit rate is 0; otherwise
        // the rate acts as a cap.
        video->bit_rate = 0;
    } else {
        av_opt_set(video->priv_data, "preset", "veryfast", 0);
        av_opt_set(video->priv_data, "tune", "psnr", 0);
        av_opt_set(video->priv_data, "crf", "24", 0);
    }
    int result = avcodec_open2(video, codec, nullptr);
    if (result < 0) return Fail(error, std::string("cannot open the ") + codec->name + " encoder", result);
    // Copied only after opening, when the encoder has settled its parameters and produced its
    // header data.
    result = avcodec_parameters_from_context(encoder->videoStream->codecpar, video);
    if (result < 0) return Fail(error, "cannot describe the video", result);
    encoder->videoStream->time_base = video->time_base;
    encoder->videoStream->avg_frame_rate = video->framerate;

    encoder->picture = av_frame_alloc();
    if (!encoder->picture) return Fail(error, "out of memory", 0);
    encoder->picture->format = video->pix_fmt;
    encoder->picture->width = video->width;
    encoder->picture->height = video->height;
    result = av_frame_get_buffer(encoder->picture, 0);
    if (result < 0) return Fail(error, "out of memory", result);
    // Area averaging at the same size only subsamples the colour: each chroma
    // sample is the mean of its four pixels, the kindest 4:2:0 for pixel art.
    encoder->converter = sws_getContext(video->width, video->height, AV_PIX_FMT_RGB32, video->width, video->height,
                                        AV_PIX_FMT_YUV420P, SWS_AREA | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP,
                                        nullptr, nullptr, nullptr);
    if (!encoder->converter) return Fail(error, "cannot set up the colour conversion", 0);
    // At scale 1 the caller's pixels are converted directly and this buffer stays empty; at scale
    // 4 it holds 2560 x 1920 pixels.
    if (encoder->scale > 1) encoder->scaled.resize(static_cast<size_t>(video->width) * video->height);
    return true;
}

bool OpenAudioStream(VideoEncoder* encoder, std::string& error) {
    const AVCodec* codec = avcodec_find_encoder_by_name(encoder->recipe->audioCodec);
    if (!codec) return Fail(error, std::string("this system's FFmpeg has no ") + encoder->recipe->audioCodec, 0);
    encoder->audioStream = avformat_new_stream(encoder->container, nullptr);
    encoder->audio = avcodec_alloc_context3(codec);
    if (!encoder->audioStream || !encoder->audio) return Fail(error, "out of memory", 0);
    AVCodecContext* audio = encoder->audio;
    audio->sample_rate = encoder->recipe->audioRate;
    // One tick per sample, so sound timestamps are plain sample counts.
    audio->time_base = {1, audio->sample_rate};
    av_channel_layout_default(&audio->ch_layout, 2);
    // The first sample format the encoder takes: fltp for AAC, s16 for the others.
    audio->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    if (encoder->recipe->audioBitRate) audio->bit_rate = encoder->recipe->audioBitRate;
    if (encoder->container->oformat->flags & AVFMT_GLOBALHEADER) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int result = avcodec_open2(audio, codec, nullptr);
    if (result < 0) return Fail(error, std::string("cannot open the ") + codec->name + " encoder", result);
    result = avcodec_parameters_from_context(encoder->audioStream->codecpar, audio);
    if (result < 0) return Fail(error, "cannot describe the sound", result);
    encoder->audioStream->time_base = audio->time_base;

    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    // Needed even at 44100 Hz, because it also turns the mix's interleaved 16-bit samples into the
    // encoder's own format.
    result = swr_alloc_set_opts2(&encoder->resampler, &audio->ch_layout, audio->sample_fmt, audio->sample_rate,
                                 &stereo, AV_SAMPLE_FMT_S16, kMixRate, 0, nullptr);
    if (result < 0 || swr_init(encoder->resampler) < 0) return Fail(error, "cannot set up the resampler", result);
    encoder->fifo = av_audio_fifo_alloc(audio->sample_fmt, 2, 4096);
    encoder->soundFrame = av_frame_alloc();
    if (!encoder->fifo || !encoder->soundFrame) return Fail(error, "out of memory", 0);
    return true;
}

// Sends whole encoder frames from the queue; with `flush`, the remainder too
// (padded with silence where the encoder wants whole frames only).
bool SendQueuedSound(VideoEncoder* encoder, bool flush, std::string& error) {
    AVCodecContext* audio = encoder->audio;
    // PCM reports frame size 0 and takes any count; 4096 is then just a chunk size. AAC commonly
    // wants 1024 samples a frame.
    const bool anySize = audio->frame_size == 0 || (audio->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
    const int frameSize = anySize ? 4096 : audio->frame_size;
    const bool smallLast = anySize || (audio->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME);
    for (;;) {
        int waiting = av_audio_fifo_size(encoder->fifo);
        // With frames of 1024 and 1411 waiting, one frame goes out and 387 stay for the next call;
        // only a flush sends such a rest.
        if (waiting == 0 || (waiting < frameSize && !flush)) return true;
        int count = std::min(waiting, frameSize);
        AVFrame* frame = encoder->soundFrame;
        // Unref drops the old buffer, which the encoder may still hold by reference, and resets
        // the fields, so format, rate and layout are set again each round.
        av_frame_unref(frame);
        frame->format = audio->sample_fmt;
        frame->sample_rate = audio->sample_rate;
        av_channel_layout_copy(&frame->ch_layout, &audio->ch_layout);
        frame->nb_samples = smallLast ? count : frameSize;
        int result = av_frame_get_buffer(frame, 0);
        if (result < 0) return Fail(error, "out of memory", result);
        // Silence goes in first and the queued samples overwrite the beginning. When a last 387
        // samples must fill a frame of 1024, the other 637 stay silent.
        av_samples_set_silence(frame->data, 0, frame->nb_samples, 2, audio->sample_fmt);
        if (av_audio_fifo_read(encoder->fifo, reinterpret_cast<void**>(frame->data), count) != count)
            return Fail(error, "lost sound samples", 0);
        frame->pts = encoder->samplesSent;
        encoder->samplesSent += frame->nb_samples;
        if (!SendToEncoder(encoder, audio, encoder->audioStream, frame, error)) return false;
    }
}

// Runs the mix through the resampler into the queue; nullptr input drains it.
bool QueueSound(VideoEncoder* encoder, const int16_t* samples, int frames, std::string& error) {
    const int room = swr_get_out_samples(encoder->resampler, frames);
    if (room < 0) return Fail(error, "the resampler failed", room);
    uint8_t** converted = nullptr;
    int result = av_samples_alloc_array_and_samples(&converted, nullptr, 2, std::max(room, 1),
                                                    encoder->audio->sample_fmt, 0);
    if (result < 0) return Fail(error, "out of memory", result);
    const uint8_t* input[1] = {reinterpret_cast<const uint8_t*>(samples)};
    // Null input tells swr_convert to give up its buffered tail; the array itself is never null,
    // hence the test on samples.
    int made = swr_convert(encoder->resampler, converted, room, samples ? input : nullptr, frames);
    bool ok = made >= 0;
    if (!ok) Fail(error, "the resampler failed", made);
    if (ok && made > 0 && av_audio_fifo_write(encoder->fifo, reinterpret_cast<void**>(converted), made) != made)
        ok = Fail(error, "out of memory", 0);
    // The samples of all channels sit in one block at the first pointer, so two frees release
    // block and pointer array; every path after a successful allocation comes through here.
    av_freep(&converted[0]);
    av_freep(&converted);
    return ok;
}

void GrowByWholePixels(const uint32_t* pixels, int scale, uint32_t* out) {
    const int width = kSourceWidth * scale;
    for (int y = 0; y < kSourceHeight; ++y) {
        // At scale 2 source pixel (3, 1) fills columns 6 and 7 of rows 2 and 3: the row is widened
        // once, then copied scale - 1 times below itself.
        uint32_t* row = out + static_cast<size_t>(y) * scale * width;
        const uint32_t* source = pixels + static_cast<size_t>(y) * kSourceWidth;
        for (int x = 0; x < kSourceWidth; ++x) std::fill_n(row + x * scale, scale, source[x]);
        for (int copy = 1; copy < scale; ++copy) std::copy_n(row, width, row + copy * width);
    }
}

}  // namespace

VideoEncoder* OpenVideoEncoder(const EncoderSettings& settings, std::string& error) {
    av_log_set_level(AV_LOG_ERROR);
    auto* encoder = new VideoEncoder;
    encoder->recipe = &RecipeFor(settings.format);
    // Out-of-range scales are pulled in, not refused: 0 becomes 1, 9 becomes 4.
    encoder->scale = std::clamp(settings.scale, 1, 4);
    auto fail = [&](const std::string& what, int code) {
        Fail(error, what, code);
        CloseVideoEncoder(encoder);
        return nullptr;
    };
    int result = avformat_alloc_output_context2(&encoder->container, nullptr, encoder->recipe->muxer, nullptr);
    if (result < 0 || !encoder->container) return fail("cannot set up the container", result);
    encoder->packet = av_packet_alloc();
    if (!encoder->packet) return fail("out of memory", 0);
    if (encoder->recipe->videoCodec && !OpenVideoStream(encoder, error)) return fail(error, 0);
    if (!OpenAudioStream(encoder, error)) return fail(error, 0);
    // The file is opened for writing only once the encoders are open, so a missing codec does not
    // truncate an existing file at that path.
    result = avio_open(&encoder->container->pb, settings.path.c_str(), AVIO_FLAG_WRITE);
    if (result < 0) return fail("cannot write " + settings.path, result);
    encoder->fileOpen = true;
    // All streams must exist and be described by now. Writing the header may change their time
    // bases, which the drain step reads afresh for each packet.
    result = avformat_write_header(encoder->container, nullptr);
    if (result < 0) return fail("cannot write " + settings.path, result);
    encoder->headerWritten = true;
    return encoder;
}

bool EncodePicture(VideoEncoder* encoder, const uint32_t* pixels, std::string& error) {
    if (!encoder->video) return true;
    // The encoder may still refer to the last picture's buffer; this gives a private copy then, so
    // that the picture is not overwritten under it.
    int result = av_frame_make_writable(encoder->picture);
    if (result < 0) return Fail(error, "out of memory", result);
    const uint32_t* source = pixels;
    if (encoder->scale > 1) {
        GrowByWholePixels(pixels, encoder->scale, encoder->scaled.data());
        source = encoder->scaled.data();
    }
    const uint8_t* planes[1] = {reinterpret_cast<const uint8_t*>(source)};
    const int strides[1] = {encoder->video->width * 4};
    sws_scale(encoder->converter, planes, strides, 0, encoder->video->height, encoder->picture->data,
              encoder->picture->linesize);
    encoder->picture->pts = encoder->picturesSent++;
    return SendToEncoder(encoder, encoder->video, encoder->videoStream, encoder->picture, error);
}

bool EncodeSound(VideoEncoder* encoder, const int16_t* samples, int frames, std::string& error) {
    if (frames <= 0) return true;
    return QueueSound(encoder, samples, frames, error) && SendQueuedSound(encoder, false, error);
}

bool FinishVideoEncoder(VideoEncoder* encoder, std::string& error) {
    // Order matters: the resampler's tail must reach the queue before the queue is flushed, and
    // both before the null frame that closes the audio encoder to further input.
    if (!QueueSound(encoder, nullptr, 0, error) || !SendQueuedSound(encoder, true, error)) return false;
    if (!SendToEncoder(encoder, encoder->audio, encoder->audioStream, nullptr, error)) return false;
    if (encoder->video && !SendToEncoder(encoder, encoder->video, encoder->videoStream, nullptr, error)) return false;
    int result = av_write_trailer(encoder->container);
    encoder->headerWritten = false;
    if (result < 0) return Fail(error, "cannot finish the file", result);
    // A full disk may only show when the last buffered bytes go out.
    avio_flush(encoder->container->pb);
    if (encoder->container->pb->error < 0) return Fail(error, "", encoder->container->pb->error);
    result = avio_closep(&encoder->container->pb);
    // Tells CloseVideoEncoder that the file is closed; after an earlier failure the flag stays set
    // and closing does it.
    encoder->fileOpen = false;
    if (result < 0) return Fail(error, "", result);
    return true;
}

void CloseVideoEncoder(VideoEncoder* encoder) {
    if (!encoder) return;
    // Freeing the container does not close its file, so this has to come first, while the
    // container still exists.
    if (encoder->container && encoder->fileOpen) avio_closep(&encoder->container->pb);
    // These calls accept null, so members never built need no test; the sample queue is tested by
    // hand.
    avcodec_free_context(&encoder->video);
    avcodec_free_context(&encoder->audio);
    av_frame_free(&encoder->picture);
    av_frame_free(&encoder->soundFrame);
    sws_freeContext(encoder->converter);
    swr_free(&encoder->resampler);
    if (encoder->fifo) av_audio_fifo_free(encoder->fifo);
    av_packet_free(&encoder->packet);
    avformat_free_context(encoder->container);
    delete encoder;
}
