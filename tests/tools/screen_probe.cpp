// screen_probe.cpp -- checks a screenshot of the game against the frame it shows, for the screen-size tests.
//
//   screen_probe SHOT CAPTURE RULE X Y WIDTH HEIGHT [TOLERANCE [IX IY IW IH]]
//
// SHOT is a PNG of the screen (or of a window's inside), CAPTURE the game's own
// 640x480 frame, RULE sharp, fit or integer. The picture is expected at X,Y,
// WIDTH x HEIGHT in SHOT with black all around it. It is compared with CAPTURE
// scaled by the rule's definition, worked out here in doubles: nearest neighbour
// for fit and integer; for sharp, enlarged pixel by pixel by the smallest whole
// multiple that covers the picture, then sampled linearly at each pixel's centre
// (so every source pixel keeps the same width). Prints one line: the bar pixels
// that are not black, the largest and mean difference from that picture, and the
// mean difference from the nearest-neighbour picture for comparison. Picture
// pixels drawn from the rectangle IX,IY IW x IH of CAPTURE are left out (a part
// that changes from frame to frame, such as the frame-rate gauge). Exit status
// 0 when the bars are black and no colour differs by more than TOLERANCE
// (default 2) anywhere; 1 otherwise or when a file cannot be read.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/image.h"

namespace {

bool Load(const char* path, PixelSheet& sheet) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return !bytes.empty() && DecodeImage(bytes.data(), bytes.size(), false, sheet);
}

// Where picture pixel `index` of `count` samples the source: between source
// pixels a and b, `t` of the way to b.
struct Sample {
    int a = 0, b = 0;
    double t = 0;
};

std::vector<Sample> Samples(int count, int sourceCount, int multiple, bool sharp) {
    std::vector<Sample> samples(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Sample& s = samples[static_cast<size_t>(i)];
        if (!sharp) {
            s.a = s.b = std::min(static_cast<int>((i + 0.5) * sourceCount / count), sourceCount - 1);
            continue;
        }
        const double enlarged = static_cast<double>(sourceCount) * multiple;
        const double u = (i + 0.5) * enlarged / count - 0.5;
        const double left = std::floor(u);
        s.t = u - left;
        s.a = static_cast<int>(std::clamp(left, 0.0, enlarged - 1)) / multiple;
        s.b = static_cast<int>(std::clamp(left + 1, 0.0, enlarged - 1)) / multiple;
    }
    return samples;
}

double Channel(const PixelSheet& sheet, int x, int y, int shift) {
    return static_cast<double>(sheet.argb[static_cast<size_t>(y) * sheet.width + x] >> shift & 0xFF);
}

double Expected(const PixelSheet& capture, const Sample& sx, const Sample& sy, int shift) {
    const double top = Channel(capture, sx.a, sy.a, shift) * (1 - sx.t) + Channel(capture, sx.b, sy.a, shift) * sx.t;
    const double bottom =
        Channel(capture, sx.a, sy.b, shift) * (1 - sx.t) + Channel(capture, sx.b, sy.b, shift) * sx.t;
    return top * (1 - sy.t) + bottom * sy.t;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 8) {
        std::fprintf(stderr,
                     "usage: screen_probe SHOT CAPTURE sharp|fit|integer X Y WIDTH HEIGHT [TOLERANCE [IX IY IW IH]]\n");
        return 1;
    }
    PixelSheet shot, capture;
    if (!Load(argv[1], shot) || !Load(argv[2], capture)) {
        std::fprintf(stderr, "screen_probe: cannot read %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    const std::string rule = argv[3];
    const int x0 = std::atoi(argv[4]), y0 = std::atoi(argv[5]), width = std::atoi(argv[6]),
              height = std::atoi(argv[7]);
    const double tolerance = argc > 8 ? std::atof(argv[8]) : 2.0;
    int ignored[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4 && argc > 12; ++k) ignored[k] = std::atoi(argv[9 + k]);
    auto leftOut = [&ignored](const Sample& sx, const Sample& sy) {
        auto within = [](int at, int first, int count) { return at >= first && at < first + count; };
        return (within(sx.a, ignored[0], ignored[2]) || within(sx.b, ignored[0], ignored[2])) &&
               (within(sy.a, ignored[1], ignored[3]) || within(sy.b, ignored[1], ignored[3]));
    };
    if (width <= 0 || height <= 0 || x0 < 0 || y0 < 0 || x0 + width > shot.width || y0 + height > shot.height) {
        std::fprintf(stderr, "screen_probe: the picture %dx%d at %d,%d is not on the %dx%d shot\n", width, height, x0,
                     y0, shot.width, shot.height);
        return 1;
    }
    const int multiple = std::max({1, (width + capture.width - 1) / capture.width,
                                   (height + capture.height - 1) / capture.height});
    const bool sharp = rule == "sharp";
    const std::vector<Sample> columns = Samples(width, capture.width, multiple, sharp);
    const std::vector<Sample> rows = Samples(height, capture.height, multiple, sharp);
    const std::vector<Sample> nearestColumns = Samples(width, capture.width, 1, false);
    const std::vector<Sample> nearestRows = Samples(height, capture.height, 1, false);

    long long barsLit = 0, compared = 0;
    double largest = 0, sum = 0, nearestSum = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const bool inside = x >= x0 && x < x0 + width && y >= y0 && y < y0 + height;
            if (!inside) {
                barsLit += (shot.argb[static_cast<size_t>(y) * shot.width + x] & 0xFFFFFFu) != 0;
                continue;
            }
            const size_t i = static_cast<size_t>(x - x0), j = static_cast<size_t>(y - y0);
            if (leftOut(columns[i], rows[j]) || leftOut(nearestColumns[i], nearestRows[j])) continue;
            for (int shift : {0, 8, 16}) {
                const double got = Channel(shot, x, y, shift);
                const double difference = std::fabs(got - Expected(capture, columns[i], rows[j], shift));
                largest = std::max(largest, difference);
                sum += difference;
                nearestSum += std::fabs(got - Expected(capture, nearestColumns[i], nearestRows[j], shift));
                ++compared;
            }
        }
    }
    const double mean = sum / static_cast<double>(compared), nearestMean = nearestSum / static_cast<double>(compared);
    std::printf("picture %dx%d at %d,%d (%s, %dx): bar pixels lit %lld, difference max %.1f mean %.3f; "
                "from nearest neighbour mean %.3f\n",
                width, height, x0, y0, rule.c_str(), sharp ? multiple : 1, barsLit, largest, mean, nearestMean);
    return barsLit == 0 && largest <= tolerance ? 0 : 1;
}
