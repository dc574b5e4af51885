/*
 * Builds RGBA images in memory, renders node trees into such images and compares single pixels
 * within a tolerance, so that a test can state a drawing's look in numbers. An image is four bytes
 * per pixel, rows from the top with no padding, and the painting, reading and PNG code index by
 * that layout. Files for the code under test are written into a temporary folder that joins the
 * global search paths when its object is built and leaves them when it is destroyed, so the object
 * has to outlive the loading.
 */
#pragma once
// Helpers for tests that draw on an off-screen surface and look at the pixels.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/io/file_utils.h"
#include "engine/log.h"
#include "../support/log_lines.h"
#include "engine/scene/node.h"
#include "engine/render/render_backend.h"
#include "engine/render/texture_container.h"

namespace pixel_support {

inline engine::RgbaImage solidImage(int width, int height, engine::Color4B color)
{
    engine::RgbaImage image;
    image.width = width;
    image.height = height;
    for (int i = 0; i < width * height; ++i) image.rgba.insert(image.rgba.end(), {color.r, color.g, color.b, color.a});
    return image;
}

// The rectangle has to lie inside the image, since nothing is clipped: x0 + w may equal
// image.width but not exceed it, and likewise for the height.
inline void paint(engine::RgbaImage& image, int x0, int y0, int w, int h, engine::Color4B color)
{
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            // In an image 10 wide, x 3 and y 2 give byte (2 * 10 + 3) * 4 = 92.
            uint8_t* p = &image.rgba[(size_t(y) * image.width + x) * 4];
            p[0] = color.r, p[1] = color.g, p[2] = color.b, p[3] = color.a;
        }
}

// x from the left, y from the top, as stored.
inline engine::Color4B pixelAt(const engine::RgbaImage& image, int x, int y)
{
    const uint8_t* p = &image.rgba[(size_t(y) * image.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

inline ::testing::AssertionResult near(engine::Color4B actual, engine::Color4B expected, int tolerance = 3)
{
    // The tolerance is inclusive and applies per channel: with 3, a 252 passes for 255 and a 251
    // does not.
    auto off = [&](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)) > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b) ||
        off(actual.a, expected.a))
        return ::testing::AssertionFailure() << "got (" << int(actual.r) << ", " << int(actual.g) << ", "
                                             << int(actual.b) << ", " << int(actual.a) << "), expected ("
                                             << int(expected.r) << ", " << int(expected.g) << ", "
                                             << int(expected.b) << ", " << int(expected.a) << ")";
    return ::testing::AssertionSuccess();
}

// Draws a tree on a fresh off-screen surface whose design units are its pixels.
inline engine::RgbaImage drawTree(engine::Node& root, int width, int height,
                                  engine::Color4B background = {0, 0, 0, 255})
{
    auto renderer = engine::createOffscreenRenderer(width, height);
    renderer->setClearColor(background);
    renderer->beginFrame();
    root.visit(*renderer, engine::AffineTransform::identity());
    renderer->endFrame();
    return renderer->readPixels();
}

using test_support::LogLines;

// A fresh folder under the writable directory, searched for assets while the test runs.
class AssetFolder {
public:
    explicit AssetFolder(const std::string& name)
        : path_(engine::FileUtils::getInstance().getWritablePath() + name + "/")
    {
        // Clears what an earlier run may have left behind, so the test sees just its own files.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        // Taken before the folder is added, so that the destructor can put back the list as it
        // was.
        saved_ = engine::FileUtils::getInstance().getSearchPaths();
        engine::FileUtils::getInstance().addSearchPath(path_, true);
    }
    ~AssetFolder()
    {
        engine::FileUtils::getInstance().setSearchPaths(saved_);
        std::filesystem::remove_all(path_);
    }
    const std::string& path() const { return path_; }

    void writePng(const std::string& name, const engine::RgbaImage& image) const
    {
        std::filesystem::create_directories(std::filesystem::path(path_ + name).parent_path());
        // The surface borrows this buffer instead of copying it and wants it writable, hence a
        // copy that lives until the surface is freed.
        auto pixels = image.rgba;
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), image.width, image.height, 32,
                                                                  image.width * 4, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface, nullptr);
        ASSERT_EQ(IMG_SavePNG(surface, (path_ + name).c_str()), 0);
        SDL_FreeSurface(surface);
    }
    void writeBytes(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        std::filesystem::create_directories(std::filesystem::path(path_ + name).parent_path());
        FILE* f = std::fopen((path_ + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    void writeText(const std::string& name, const std::string& text) const
    {
        writeBytes(name, std::vector<uint8_t>(text.begin(), text.end()));
    }

private:
    std::string path_;
    std::vector<std::string> saved_;
};

} // namespace pixel_support
