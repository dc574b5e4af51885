#include "engine/render/image_blur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {
namespace {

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
        const float weight = radius - std::fabs(offset);
        if (weight > 0) taps.push_back({offset, weight});
    }
    return taps;
}

// The taps as weights on whole-pixel offsets: a tap between two pixels is their linear mix,
// so it lends its weight to both. Weights are normalised; first is the offset of weights[0].
struct Kernel {
    int first = 0;
    std::vector<float> weights;
};

Kernel kernelOf(const std::vector<Tap>& taps)
{
    float total = 0;
    for (const Tap& t : taps) total += t.weight;
    int lowest = 0, highest = 0;
    for (const Tap& t : taps) {
        lowest = std::min(lowest, int(std::floor(t.offset)));
        highest = std::max(highest, int(std::floor(t.offset)) + 1);
    }
    Kernel kernel;
    kernel.first = lowest;
    kernel.weights.assign(size_t(highest - lowest + 1), 0.0f);
    for (const Tap& t : taps) {
        const int lo = int(std::floor(t.offset));
        const float f = t.offset - float(lo);
        kernel.weights[size_t(lo - lowest)] += t.weight * (1 - f) / total;
        kernel.weights[size_t(lo + 1 - lowest)] += t.weight * f / total;
    }
    return kernel;
}

// One pass along rows, in premultiplied floats. Pixels past the border repeat the border, which
// is what clamping each sample gives. Each kernel weight is applied to a whole row at a time so
// that the inner loops run over contiguous floats and vectorise.
std::vector<float> blurRows(const std::vector<float>& in, int width, int height, const Kernel& kernel)
{
    std::vector<float> out(in.size(), 0.0f);
    const int before = -kernel.first;
    const int after = int(kernel.weights.size()) - 1 + kernel.first;
    std::vector<float> padded(size_t(width + before + std::max(after, 0)) * 4);
    for (int y = 0; y < height; ++y) {
        const float* row = &in[size_t(y) * width * 4];
        for (int x = -before; x < width + after; ++x) {
            const float* p = row + size_t(std::clamp(x, 0, width - 1)) * 4;
            std::copy(p, p + 4, &padded[size_t(x + before) * 4]);
        }
        float* o = &out[size_t(y) * width * 4];
        const size_t count = size_t(width) * 4;
        for (size_t j = 0; j < kernel.weights.size(); ++j) {
            const float w = kernel.weights[j];
            const float* source = &padded[j * 4];
            for (size_t i = 0; i < count; ++i) o[i] += w * source[i];
        }
    }
    return out;
}

std::vector<float> blurColumns(const std::vector<float>& in, int width, int height, const Kernel& kernel)
{
    std::vector<float> out(in.size(), 0.0f);
    const size_t count = size_t(width) * 4;
    for (int y = 0; y < height; ++y) {
        float* o = &out[size_t(y) * count];
        for (size_t j = 0; j < kernel.weights.size(); ++j) {
            const int from = std::clamp(y + kernel.first + int(j), 0, height - 1);
            const float w = kernel.weights[j];
            const float* source = &in[size_t(from) * count];
            for (size_t i = 0; i < count; ++i) o[i] += w * source[i];
        }
    }
    return out;
}

// Rounds to the nearest byte; a plain add and truncation, since the blurred values are never
// negative and a library rounding call per channel cost more than the blur's passes.
uint8_t toByte(float value) { return uint8_t(std::clamp(value, 0.0f, 255.0f) + 0.5f); }

} // namespace

RgbaImage blurImage(const RgbaImage& image, float radius, int samples)
{
    const size_t pixels = size_t(image.width) * size_t(image.height);
    if (radius <= 0 || samples < 1 || image.width <= 0 || image.height <= 0 || image.rgba.size() != pixels * 4)
        return image;
    const std::vector<Tap> taps = tentTaps(radius, samples);

    std::vector<float> premultiplied(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
        const float alpha = image.rgba[i * 4 + 3] / 255.0f;
        for (int c = 0; c < 3; ++c) premultiplied[i * 4 + c] = image.rgba[i * 4 + c] * alpha;
        premultiplied[i * 4 + 3] = alpha;
    }
    const Kernel kernel = kernelOf(taps);
    const std::vector<float> rows = blurRows(premultiplied, image.width, image.height, kernel);
    const std::vector<float> both = blurColumns(rows, image.width, image.height, kernel);

    RgbaImage result;
    result.width = image.width;
    result.height = image.height;
    result.rgba.resize(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
        const float alpha = both[i * 4 + 3];
        for (int c = 0; c < 3; ++c) {
            const float straight = alpha > 0 ? both[i * 4 + c] / alpha : 0;
            result.rgba[i * 4 + c] = toByte(straight);
        }
        result.rgba[i * 4 + 3] = toByte(alpha * 255.0f);
    }
    return result;
}

} // namespace engine
