#pragma once
// Sessions on small built levels for the hazard, booster and slope tests. Most checks hold the
// session still and call an object's hooks with the hero set up by hand; the rest let the
// session play a few frames.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../level_session_support.h"
#include "engine/io/file_utils.h"
#include "platformer/dormant_object.h"
#include "platformer/objects/level_object_factory.h"

namespace hazard_test {

using session_test::Level;

// Four open rows over two rows of ground (tops at y = 80), 40 columns of 40 points.
inline Level openField(std::vector<std::pair<std::string, std::pair<int, int>>> objects = {})
{
    Level level{{
                    "........................................",
                    "........................................",
                    "........................................",
                    "........................................",
                    "........................................",
                    "........................................",
                    "########################################",
                    "########################################",
                },
                std::move(objects),
                {}};
    // A level cannot be played without a start, even when the hero is put elsewhere.
    level.objects.insert(level.objects.begin(), {"start", {1, 2}});
    return level;
}

// Writes a mask picture into the writable directory and returns its full path. Rows are given top
// first: '#' white, '.' black, 'g' green (no red at all).
inline std::string writeMaskPicture(const std::string& name, const std::vector<std::string>& rowsTopFirst)
{
    const int height = static_cast<int>(rowsTopFirst.size());
    const int width = static_cast<int>(rowsTopFirst[0].size());
    std::vector<uint8_t> rgba;
    for (const std::string& row : rowsTopFirst)
        for (char c : row) {
            const uint8_t red = c == '#' ? 255 : 0;
            const uint8_t green = c == '.' ? 0 : 255;
            rgba.insert(rgba.end(), {red, green, red, 255});
        }
    const std::string path = engine::FileUtils::getInstance().getWritablePath() + name;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    EXPECT_NE(surface, nullptr);
    if (!surface) return path;
    EXPECT_EQ(IMG_SavePNG(surface, path.c_str()), 0);
    SDL_FreeSurface(surface);
    return path;
}

// A mask of the given size whose lowest `solidRows` rows are ground.
inline std::vector<std::string> floorRows(int width, int height, int solidRows)
{
    std::vector<std::string> rows(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.'));
    for (int r = height - solidRows; r < height; ++r) rows[static_cast<size_t>(r)].assign(static_cast<size_t>(width), '#');
    return rows;
}

class HazardTest : public session_test::SessionTest {
protected:
    // Saves and opens the level with the hero on the start cell.
    LevelSession* play(const Level& level, int startX = 2, int startY = 2)
    {
        save("field", level);
        return open("field", startX, startY);
    }

    // A placed object of a catalogue entry changed by the test (a stretched size, another picture);
    // it comes alive on the next frame.
    DormantObject* place(LevelSession* session, const std::string& key, int x, int y, int w = 0, int h = 0,
                         const std::string& pic = "")
    {
        auto catalogue = ObjCatalogue::load();
        CatalogueEntry entry = *catalogue.find(key);
        if (w > 0) entry.w = w;
        if (h > 0) entry.h = h;
        if (!pic.empty()) entry.pic = pic;
        return session->getMap()->addTileObj(x, y, entry);
    }

    template <class T> static T* liveOf(LevelSession* session)
    {
        for (const LevelObjectPtr& live : session->getLiveObjects())
            if (auto* found = dynamic_cast<T*>(live.get())) return found;
        return nullptr;
    }

    // Lets the objects come alive, then freezes the session so the test drives the hooks.
    void wakeAndHold(LevelSession* session)
    {
        step(1);
        session->increasePause();
    }

    // The hero where the test wants him, as if he had been there since the frame began.
    static Character* heroAt(LevelSession* session, float x, float y, float speedX = 0, float speedY = 0)
    {
        Character* hero = session->getHero();
        hero->setPosition(x, y);
        hero->previousPosition = engine::Vec2(x, y);
        hero->speedX = speedX;
        hero->speedY = speedY;
        return hero;
    }
};

} // namespace hazard_test
