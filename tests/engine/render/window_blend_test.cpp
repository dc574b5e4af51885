// The window and the off-screen surface show the same picture for every blend.
#include <gtest/gtest.h>

#include "engine/render/render_backend.h"
#include "engine/render/texture.h"
#include "../pixel_test_support.h"

using namespace engine;
using namespace pixel_support;

namespace {

// What a screen shows for a pixel: the colour over black. A window may have no alpha channel,
// so straight colour with its alpha is not comparable between the two surfaces, but this is.
Color4B shown(Color4B pixel)
{
    auto over = [&](uint8_t c) { return uint8_t((unsigned(c) * pixel.a + 127) / 255); };
    return {over(pixel.r), over(pixel.g), over(pixel.b), 255};
}

struct WindowBlendCase {
    const char* name;
    BlendFunc blend;
};

const WindowBlendCase kWindowBlends[] = {
    {"normal", BlendFunc::ALPHA_NON_PREMULTIPLIED},
    {"premultiplied", BlendFunc::ALPHA_PREMULTIPLIED},
    {"additive", BlendFunc::ADDITIVE},
    {"destination colour, one minus source alpha", BlendFunc::MULTIPLY},
    {"no blending", BlendFunc::DISABLE},
};

// A half-transparent and a faded opaque picture, each over an opaque background, drawn with
// every blend on the window and on the off-screen surface.
TEST(WindowAndOffscreen, ShowTheSamePictureForEveryBlend)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("blend test", 0, 0, 40, 8, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    auto translucent = Texture2D::create(solidImage(2, 2, {200, 100, 50, 128}));
    auto opaque = Texture2D::create(solidImage(2, 2, {40, 220, 160, 255}));
    const Vertex quad[4] = {{{0, 0}, {255, 255, 255, 255}, {0, 1}},
                            {{8, 0}, {255, 255, 255, 255}, {1, 1}},
                            {{8, 8}, {255, 255, 255, 255}, {1, 0}},
                            {{0, 8}, {255, 255, 255, 255}, {0, 0}}};
    static constexpr uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    for (const auto& c : kWindowBlends) {
        SCOPED_TRACE(c.name);
        std::vector<RgbaImage> pictures;
        for (bool onWindow : {true, false}) {
            auto renderer = onWindow ? createWindowRenderer(window) : createOffscreenRenderer(40, 8);
            ASSERT_TRUE(renderer);
            renderer->setDesignSize(Size(40, 8));
            renderer->setClearColor({20, 40, 80, 255});
            renderer->beginFrame();
            Vertex at[4];
            for (int i = 0; i < 4; ++i) at[i] = quad[i];
            renderer->drawTriangles(translucent.get(), at, 4, indices, 6, c.blend);
            for (int i = 0; i < 4; ++i) {
                at[i].position.x += 16;
                at[i].color = {255, 255, 255, 100};
            }
            renderer->drawTriangles(opaque.get(), at, 4, indices, 6, c.blend);
            pictures.push_back(renderer->readPixels());
            renderer->endFrame();
        }
        ASSERT_EQ(pictures[0].width, 40);
        for (int x : {4, 20, 32})
            EXPECT_TRUE(near(shown(pixelAt(pictures[0], x, 4)), shown(pixelAt(pictures[1], x, 4)))) << "x " << x;
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace
