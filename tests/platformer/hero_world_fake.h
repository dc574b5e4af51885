/*
 * Answers tile lookups from text rows and records the calls made back into the world, so that a
 * test can check them afterwards. Coordinates count upwards from the bottom row, and cells outside
 * the drawing read as -1. breakTile notes the cell but leaves the grid as it was, so a broken tile
 * still collides.
 */
#pragma once
// A tile grid drawn as text in the tests' tile legend (support/tile_legend.h), for the movement
// tests.
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "../support/tile_legend.h"
#include "platformer/character.h"
#include "platformer/hero_motion.h"

// Failures name the side instead of printing the enum's bytes.
inline void PrintTo(Side side, std::ostream* out)
{
    *out << (side == Side::LEFT ? "left" : side == Side::RIGHT ? "right" : "none");
}

class FakeHeroWorld : public HeroWorld {
public:
    explicit FakeHeroWorld(std::vector<std::string> rowsTopFirst) : rows_(std::move(rowsTopFirst)) {}

    int tileSize() const override { return 40; }
    int8_t collisionId(int x, int y) const override
    {
        int8_t id = trueId(x, y);
        // Ids 6 and 8 do not block movement, so they read as empty here while trueId still reports
        // them.
        return (id == 6 || id == 8) ? -1 : id;
    }
    int8_t trueId(int x, int y) const
    {
        if (y < 0 || y >= static_cast<int>(rows_.size())) return -1;
        // Rows are stored top first: with three rows, y 0 reads index 2 and y 2 reads index 0.
        const std::string& row = rows_[rows_.size() - 1 - static_cast<size_t>(y)];
        if (x < 0 || x >= static_cast<int>(row.size())) return -1;
        return tile_legend::tileIdOf(row[static_cast<size_t>(x)]);
    }
    void breakTile(int x, int y) override { broken.emplace_back(x, y); }
    void collectCoins() override { ++coinChecks; }
    void beforeCharMove() override { ++beforeMoves; }
    void playJumpSound(bool small) override { jumpSounds.push_back(small); }
    void setJumpMarkerShown(bool shown) override { markerShown = shown; }

    std::vector<std::pair<int, int>> broken;
    std::vector<bool> jumpSounds;
    int coinChecks = 0;
    int beforeMoves = 0;
    bool markerShown = false;

private:
    std::vector<std::string> rows_;
};
