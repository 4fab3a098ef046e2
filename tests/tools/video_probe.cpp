// video_probe.cpp -- reads an exported video back with FFmpeg's libraries, for the export tests.
//
//   video_probe VIDEO           prints what the file holds: one "key=value" per line
//                               (video, frames, rate, width, height, audio, audio_rate,
//                               video_seconds, audio_seconds)
//   video_probe VIDEO CAPTURES  also compares every capture CAPTURES/frame-NNNNNN.png
//                               with video frame NNNNNN (RGB, the chroma brought back
//                               up with bicubic filtering as players do) and prints
//                               psnr_min, psnr_mean, worst_frame and compared
//
// Exit status 1 (one line on stderr) when the file cannot be read.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/image.h"

namespace fs = std::filesystem;

namespace {

// Returns the exit status as well as printing, so main can leave with a plain "return Fail(...)".
int Fail(const std::string& message) {
    std::fprintf(stderr, "video_probe: %s\n", message.c_str());
    return 1;
}

// Capture frame number -> path.
std::map<int64_t, std::string> FindCaptures(const std::string& folder) {
    // The key is the number read from the name as decimal, so leading zeros drop out:
    // frame-000120.png is stored under 120. Names without that beginning and number are passed
    // over.
    std::map<int64_t, std::string> captures;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        long long frame = 0;
        if (std::sscanf(name.c_str(), "frame-%lld.png", &frame) == 1) captures[frame] = entry.path().string();
    }
    return captures;
}

// A file that cannot be opened gives no bytes, and the empty check then returns false before the
// decoder is called. The sheet is meant to be used only after a true result.
bool LoadCapture(const std::string& path, PixelSheet& sheet) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return !bytes.empty() && DecodeImage(bytes.data(), bytes.size(), false, sheet);
}

// Peak signal-to-noise ratio in decibels over all three colour channels. The loops take their
// bounds from the capture alone, so the caller must first have checked that the video frame has
// the same size. The stride is in bytes and the video pixels are packed as R, G, B.
double Psnr(const uint8_t* rgb, int stride, const PixelSheet& capture) {
    double sum = 0;
    for (int y = 0; y < capture.height; ++y) {
        const uint8_t* row = rgb + static_cast<size_t>(y) * stride;
        for (int x = 0; x < capture.width; ++x) {
            const uint32_t pixel = capture.argb[static_cast<size_t>(y) * capture.width + x];
            // The capture holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so
            // 0x123456 gives 0x12, 0x34, 0x56, in the order of the three RGB24 bytes.
            const int want[3] = {static_cast<int>(pixel >> 16 & 255), static_cast<int>(pixel >> 8 & 255),
                                 static_cast<int>(pixel & 255)};
            for (int c = 0; c < 3; ++c) {
                const double d = row[x * 3 + c] - want[c];
                sum += d * d;
            }
        }
    }
    const double mse = sum / (3.0 * capture.width * capture.height);
    // Equal pictures would divide by zero, so they count as 99. If every channel is off by 1, the
    // mean square error is 1 and the result is about 48.13 dB; off by 5 it is 25 and about 34.15
    // dB.
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) return Fail("usage: video_probe VIDEO [CAPTURES]");
    AVFormatContext* container = nullptr;
    if (avformat_open_input(&container, argv[1], nullptr, nullptr) < 0) return Fail(std::string("cannot open ") + argv[1]);
    // Reads some packets ahead to fill in what the container's header may leave out, such as frame
    // rate and duration, which are printed below.
    if (avformat_find_stream_info(container, nullptr) < 0) return Fail("cannot read the streams");
    // A negative index means that the file has no such stream. That is not an error here: each
    // kind is tested before use.
    const int videoIndex = av_find_best_stream(container, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int audioIndex = av_find_best_stream(container, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (audioIndex >= 0) {
        const AVStream* audio = container->streams[audioIndex];
        // A stream's duration counts ticks of its own time base: 441000 ticks of 1/44100 s print
        // as 10.000. A stream without a known duration has a negative value there, and the
        // container's duration in microseconds takes its place.
        std::printf("audio=%s\naudio_rate=%d\naudio_seconds=%.3f\n", avcodec_get_name(audio->codecpar->codec_id),
                    audio->codecpar->sample_rate,
                    audio->duration > 0 ? audio->duration * av_q2d(audio->time_base) : container->duration / 1e6);
    }
    // A file with sound only is still a readable file, hence status 0. No comparison lines are
    // printed then, even when captures were given.
    if (videoIndex < 0) {
        std::printf("video=none\nframes=0\n");
        return 0;
    }
    AVStream* stream = container->streams[videoIndex];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    // Must come before avcodec_open2: it hands over the codec's setup data, which for formats such
    // as H.264 in MP4 is in the container and not in the packets.
    avcodec_parameters_to_context(decoder, stream->codecpar);
    if (avcodec_open2(decoder, codec, nullptr) < 0) return Fail("cannot open the video decoder");

    std::map<int64_t, std::string> captures;
    if (argc == 3) captures = FindCaptures(argv[2]);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* converter = nullptr;
    std::vector<uint8_t> rgb;
    int64_t frames = 0;
    double psnrMin = 1e9, psnrSum = 0;
    int64_t worstFrame = -1, compared = 0;
    // Empties the decoder of every frame it has ready. One packet may yield no frame or several,
    // so the loop runs until the decoder asks for more input or reports its end. The variable
    // frames is both the total and the number of the frame in hand, starting at 0 and in the order
    // the decoder gives frames out, which is display order.
    auto takeFrames = [&]() {
        while (avcodec_receive_frame(decoder, frame) == 0) {
            auto capture = captures.find(frames);
            if (capture != captures.end()) {
                PixelSheet sheet;
                if (!LoadCapture(capture->second, sheet) || sheet.width != frame->width ||
                    sheet.height != frame->height) {
                    std::fprintf(stderr, "video_probe: cannot compare %s\n", capture->second.c_str());
                    // No real comparison can go below 0, because the error is at most 255 squared.
                    // A capture that is unreadable or of another size therefore pins the minimum
                    // at 0 for the rest of the run, though it adds nothing to the mean or to
                    // compared.
                    psnrMin = 0;
                } else {
                    // The cached call keeps the converter while size and format stay the same, and
                    // replaces it when they change. Source and target are equally large, so the
                    // bicubic filter works on the subsampled chroma and the picture is not
                    // resized.
                    converter = sws_getCachedContext(converter, frame->width, frame->height,
                                                     static_cast<AVPixelFormat>(frame->format), frame->width,
                                                     frame->height, AV_PIX_FMT_RGB24,
                                                     SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr,
                                                     nullptr, nullptr);
                    // Rows are packed without padding: 640 x 480 takes 921600 bytes with a stride
                    // of 1920.
                    rgb.resize(static_cast<size_t>(frame->width) * frame->height * 3);
                    uint8_t* planes[1] = {rgb.data()};
                    int strides[1] = {frame->width * 3};
                    sws_scale(converter, frame->data, frame->linesize, 0, frame->height, planes, strides);
                    const double psnr = Psnr(rgb.data(), strides[0], sheet);
                    psnrSum += psnr;
                    ++compared;
                    if (psnr < psnrMin) {
                        psnrMin = psnr;
                        worstFrame = frames;
                    }
                }
            }
            // Counts frames without a capture too; otherwise later captures would be matched with
            // the wrong frames.
            ++frames;
        }
    };
    while (av_read_frame(container, packet) >= 0) {
        if (packet->stream_index == videoIndex) {
            avcodec_send_packet(decoder, packet);
            takeFrames();
        }
        // Packets of other streams pass through here as well, and each holds a buffer that has to
        // be released before the next read.
        av_packet_unref(packet);
    }
    // An empty packet tells the decoder that the input has ended. Without it the frames still held
    // back for reordering would not come out, and the count would be short.
    avcodec_send_packet(decoder, nullptr);
    takeFrames();

    const AVRational rate = stream->avg_frame_rate;
    // Without a stream duration the length is worked out from the count: 600 frames at 60/1 give
    // 10.000 seconds.
    std::printf("video=%s\nframes=%lld\nrate=%d/%d\nwidth=%d\nheight=%d\nvideo_seconds=%.3f\n",
                avcodec_get_name(stream->codecpar->codec_id), static_cast<long long>(frames), rate.num, rate.den,
                stream->codecpar->width, stream->codecpar->height,
                stream->duration > 0 ? stream->duration * av_q2d(stream->time_base) : frames / av_q2d(rate));
    // With nothing compared, both figures print as 0 instead of the starting 1e9 and a division by
    // zero, and worst_frame stays -1.
    if (argc == 3)
        std::printf("compared=%lld\npsnr_min=%.2f\npsnr_mean=%.2f\nworst_frame=%lld\n", static_cast<long long>(compared),
                    compared ? psnrMin : 0.0, compared ? psnrSum / compared : 0.0, static_cast<long long>(worstFrame));
    sws_freeContext(converter);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    // The stream read for the report belongs to the container, so this has to come after the
    // printing.
    avformat_close_input(&container);
    return 0;
}
