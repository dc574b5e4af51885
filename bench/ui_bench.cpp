// The cost of a dialog's backdrop: blurring the reduced screen, and the whole bake from a
// captured 960 x 640 frame.
#include <benchmark/benchmark.h>

#include "engine/log.h"
#include "engine/render/image_blur.h"
#include "engine/render/texture.h"
#include "ui/sprite_blur.h"

namespace {

engine::RgbaImage stripes(int width, int height)
{
    engine::RgbaImage image;
    image.width = width;
    image.height = height;
    image.rgba.resize(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &image.rgba[(size_t(y) * width + x) * 4];
            p[0] = uint8_t((x / 40) % 2 ? 220 : 30);
            p[1] = uint8_t((y / 30) % 2 ? 200 : 60);
            // Wraps past 255, so x + y = 300 is stored as 44. This lays a diagonal ramp over the
            // hard-edged bands of the other two channels.
            p[2] = uint8_t(x + y);
            p[3] = 255;
        }
    return image;
}

void BM_BlurReducedScreen(benchmark::State& state)
{
    // One fifth of 960 x 640 on each side, in line with the 5 passed to the whole bake below.
    const engine::RgbaImage image = stripes(192, 128);
    for (auto _ : state) benchmark::DoNotOptimize(engine::blurImage(image, 11, 11));
}
BENCHMARK(BM_BlurReducedScreen);

void BM_BakeDialogBackdrop(benchmark::State& state)
{
    // Keeps log lines off stderr while the loop runs. The setting is global and stays on
    // afterwards.
    engine::setLogQuiet(true);
    auto screen = engine::Texture2D::create(stripes(960, 640));
    for (auto _ : state) benchmark::DoNotOptimize(SpriteBlur::createSpriteStatic(screen.get(), 5, 11, 11));
}
BENCHMARK(BM_BakeDialogBackdrop);

} // namespace
