/*
 * Blurs an RGBA image with weights that fall off linearly from the centre. Colours are multiplied
 * by alpha, filtered along the rows, then along the columns of that result, and divided by alpha
 * again. Splitting the blur into two passes makes the cost per pixel grow with the number of taps
 * instead of its square.
 */
#include "engine/image_blur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {
namespace {

// One sample of the kernel: a distance in pixels, possibly fractional, and a weight that is not
// normalised.
struct Tap {
    float offset;
    float weight;
};

std::vector<Tap> tentTaps(float radius, int samples)
{
    std::vector<Tap> taps;
    const float step = radius / float(samples);
    for (int i = -samples; i <= samples; ++i) {
        const float offset = float(i) * step;
        // Radius 4 with 2 samples gives offsets -4, -2, 0, 2, 4 and weights 0, 2, 4, 2, 0. The
        // zero ends are dropped, leaving three taps. The centre weighs the full radius, so a
        // positive radius gives a total above zero.
        const float weight = radius - std::fabs(offset);
        if (weight > 0) taps.push_back({offset, weight});
    }
    return taps;
}

// One pass along rows (horizontal) or columns, in premultiplied floats, with linear
// interpolation between the two pixels a fractional offset falls between.
std::vector<float> blurPass(const std::vector<float>& in, int width, int height, bool horizontal,
                            const std::vector<Tap>& taps)
{
    std::vector<float> out(in.size());
    const int length = horizontal ? width : height;
    float total = 0;
    for (const Tap& t : taps) total += t.weight;
    // Widening to size_t before multiplying keeps the index of a large image from overflowing int.
    auto at = [&](int x, int y) { return &in[(size_t(y) * width + x) * 4]; };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float sum[4] = {0, 0, 0, 0};
            const int along = horizontal ? x : y;
            for (const Tap& t : taps) {
                // Positions outside the image are clamped, which repeats the edge pixel. Position
                // 2.25 then mixes pixel 2 at 0.75 with pixel 3 at 0.25.
                const float pos = std::clamp(float(along) + t.offset, 0.0f, float(length - 1));
                const int lo = int(std::floor(pos));
                const int hi = std::min(lo + 1, length - 1);
                const float f = pos - float(lo);
                const float* a = horizontal ? at(lo, y) : at(x, lo);
                const float* b = horizontal ? at(hi, y) : at(x, hi);
                for (int c = 0; c < 4; ++c) sum[c] += (a[c] + (b[c] - a[c]) * f) * t.weight;
            }
            float* o = &out[(size_t(y) * width + x) * 4];
            for (int c = 0; c < 4; ++c) o[c] = sum[c] / total;
        }
    }
    return out;
}

} // namespace

RgbaImage blurImage(const RgbaImage& image, float radius, int samples)
{
    const size_t pixels = size_t(image.width) * size_t(image.height);
    // The size check protects the indexing below; unusable arguments return the image unchanged.
    if (radius <= 0 || samples < 1 || image.width <= 0 || image.height <= 0 || image.rgba.size() != pixels * 4)
        return image;
    const std::vector<Tap> taps = tentTaps(radius, samples);

    std::vector<float> premultiplied(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
        const float alpha = image.rgba[i * 4 + 3] / 255.0f;
        // Weighting by alpha keeps the hidden colour of transparent pixels out of their
        // neighbours. Colour stays in 0..255 and alpha in 0..1: opaque red averaged with a clear
        // pixel gives 127.5 and 0.5, and dividing restores 255.
        for (int c = 0; c < 3; ++c) premultiplied[i * 4 + c] = image.rgba[i * 4 + c] * alpha;
        premultiplied[i * 4 + 3] = alpha;
    }
    const std::vector<float> rows = blurPass(premultiplied, image.width, image.height, true, taps);
    const std::vector<float> both = blurPass(rows, image.width, image.height, false, taps);

    RgbaImage result;
    result.width = image.width;
    result.height = image.height;
    result.rgba.resize(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
        const float alpha = both[i * 4 + 3];
        for (int c = 0; c < 3; ++c) {
            // A fully transparent result has no colour to recover, so it becomes black instead of
            // dividing by zero.
            const float straight = alpha > 0 ? both[i * 4 + c] / alpha : 0;
            result.rgba[i * 4 + c] = uint8_t(std::clamp(std::lround(straight), 0L, 255L));
        }
        result.rgba[i * 4 + 3] = uint8_t(std::clamp(std::lround(alpha * 255.0f), 0L, 255L));
    }
    return result;
}

} // namespace engine
