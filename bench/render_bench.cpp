// What a busy level frame costs the renderer: many sprites cut from one atlas, drawn on the
// off-screen surface, with and without a texture switch between neighbours.
#include <benchmark/benchmark.h>

#include "engine/render_backend.h"
#include "engine/sprite.h"
#include "engine/texture.h"

namespace {

using namespace engine;

RefPtr<Texture2D> atlasOf(int side, uint8_t shade)
{
    RgbaImage image;
    image.width = image.height = side;
    image.rgba.assign(size_t(side) * side * 4, shade);
    return Texture2D::create(std::move(image));
}

// A screenful of 32-point tiles from a 256 × 256 atlas, interleaved with a second texture every
// `switchEvery` sprites (0: never).
RefPtr<Node> levelScene(Texture2D* atlas, Texture2D* other, int count, int switchEvery)
{
    auto root = Node::create();
    for (int i = 0; i < count; ++i) {
        const bool fromOther = switchEvery > 0 && i % switchEvery == switchEvery - 1;
        auto sprite = fromOther ? Sprite::createWithTexture(other)
                                : Sprite::createWithTexture(atlas, Rect(float(i % 8) * 32, float(i / 8 % 8) * 32, 32, 32));
        sprite->setPosition(float(i % 30) * 32 + 16, float(i / 30 % 20) * 32 + 16);
        root->addChild(sprite);
    }
    return root;
}

void drawFrames(benchmark::State& state, int switchEvery)
{
    const int count = int(state.range(0));
    auto atlas = atlasOf(256, 200);
    auto other = atlasOf(32, 90);
    auto scene = levelScene(atlas.get(), other.get(), count, switchEvery);
    auto renderer = createOffscreenRenderer(480, 320);
    renderer->setDesignSize(Size(960, 640));
    for (auto _ : state) {
        renderer->beginFrame();
        scene->visit(*renderer, AffineTransform::identity());
        renderer->endFrame();
    }
    state.counters["draw_calls"] = renderer->getStats().drawCalls;
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_AtlasSprites(benchmark::State& state) { drawFrames(state, 0); }
void BM_AtlasSpritesWithTextureSwitches(benchmark::State& state) { drawFrames(state, 10); }

// The still background of a level: one screen-sized picture at 1:1, on a surface of the
// window's size times the argument (1: 960 × 640, 2: a doubled window). Big triangles are cut
// into pieces before the software rasteriser sees them, and this is what that costs.
void BM_ScreenBackground(benchmark::State& state)
{
    const int scale = int(state.range(0));
    RgbaImage image;
    image.width = 960;
    image.height = 640;
    image.rgba.assign(size_t(image.width) * size_t(image.height) * 4, 150);
    auto picture = Texture2D::create(std::move(image));
    auto background = Sprite::createWithTexture(picture.get());
    background->setAnchorPoint({0, 0});
    auto renderer = createOffscreenRenderer(960 * scale, 640 * scale);
    renderer->setDesignSize(Size(960, 640));
    for (auto _ : state) {
        renderer->beginFrame();
        background->visit(*renderer, AffineTransform::identity());
        renderer->endFrame();
    }
    state.SetItemsProcessed(state.iterations() * 960 * 640 * scale * scale);
}

BENCHMARK(BM_AtlasSprites)->Arg(100)->Arg(600)->Arg(2000);
BENCHMARK(BM_ScreenBackground)->Arg(1)->Arg(2);
BENCHMARK(BM_AtlasSpritesWithTextureSwitches)->Arg(600);

} // namespace
