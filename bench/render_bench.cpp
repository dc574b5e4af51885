// What a busy level frame costs the renderer: many sprites cut from one atlas, drawn on the
// off-screen surface of the window's real 960 x 640 size, with and without a texture switch
// between neighbours, and how that compares with the floor: copying and blending one whole
// frame.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/render/render_backend.h"
#include "engine/render/texture.h"
#include "engine/sprites/sprite.h"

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
    auto renderer = createOffscreenRenderer(960, 640);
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

// Mirrored and scaled sprites, as the hero and the enemies facing left are drawn in a level
// shown at 1.2 times.
void BM_MirroredScaledSprites(benchmark::State& state)
{
    const int count = int(state.range(0));
    auto atlas = atlasOf(256, 200);
    auto root = levelScene(atlas.get(), nullptr, count, 0);
    for (Node* child : root->getChildren()) child->setScale(-1.2f, 1.2f);
    auto renderer = createOffscreenRenderer(960, 640);
    for (auto _ : state) {
        renderer->beginFrame();
        root->visit(*renderer, AffineTransform::identity());
        renderer->endFrame();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The floor: one 960 x 640 frame copied as it is.
void BM_FullFrameCopy(benchmark::State& state)
{
    std::vector<uint32_t> source(960 * 640, 0x80604020u), target(960 * 640);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size() * 4);
        benchmark::DoNotOptimize(target.data());
    }
}

// One whole frame blended over another, source over, in the loop a compiler vectorises.
void BM_FullFrameBlend(benchmark::State& state)
{
    std::vector<uint32_t> source(960 * 640, 0x80604020u), target(960 * 640, 0xff102030u);
    for (auto _ : state) {
        for (size_t i = 0; i < source.size(); ++i) {
            const uint32_t s = source[i], d = target[i], keep = 255 - (s >> 24);
            const uint32_t rb = (((d & 0x00ff00ffu) * keep + 0x00800080u) >> 8) & 0x00ff00ffu;
            const uint32_t ga = ((((d >> 8) & 0x00ff00ffu) * keep + 0x00800080u) >> 8) & 0x00ff00ffu;
            target[i] = s + (rb | (ga << 8));
        }
        benchmark::DoNotOptimize(target.data());
    }
}

// The same frame through SDL's own surface blit with blending.
void BM_FullFrameSdlBlit(benchmark::State& state)
{
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormat(0, 960, 640, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 960, 640, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(source, nullptr, SDL_MapRGBA(source->format, 200, 100, 50, 128));
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_BLEND);
    for (auto _ : state) SDL_BlitSurface(source, nullptr, target, nullptr);
    SDL_FreeSurface(source);
    SDL_FreeSurface(target);
}

BENCHMARK(BM_FullFrameCopy);
BENCHMARK(BM_FullFrameBlend);
BENCHMARK(BM_FullFrameSdlBlit);
BENCHMARK(BM_MirroredScaledSprites)->Arg(600);
BENCHMARK(BM_AtlasSprites)->Arg(100)->Arg(600)->Arg(2000);
BENCHMARK(BM_ScreenBackground)->Arg(1)->Arg(2);
BENCHMARK(BM_AtlasSpritesWithTextureSwitches)->Arg(600);

} // namespace
