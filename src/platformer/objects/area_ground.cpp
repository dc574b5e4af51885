/*
 * Tests the hero against an area and decorates areas that cover ground. Particles and sheets both
 * depend on the map's cells: a scan of the bottom row decides how much of the area the particles
 * fill, while a cell's own id and the one above it decide whether a sheet lies there. The map is
 * read once per call, so later changes to cells do not move what was laid.
 */
#include "platformer/objects/area_ground.h"

#include <algorithm>
#include <cmath>

#include "engine/sprites/sprite.h"
#include "platformer/character.h"
#include "platformer/level_object.h"
#include "platformer/map_data.h"

namespace {

constexpr int kPlainGround = 4;
constexpr int kMostParticles = 256;
constexpr float kParticleDensity = 5;

bool bottomRowHasGap(const LevelObject& area, const MapData& map)
{
    for (int x = area.getTileX(); x < area.getTileX() + area.getData().w; ++x)
        if (map.getTileIdData(x, area.getTileY()) == TileData::kEmpty) return true;
    return false;
}

} // namespace

bool heroInArea(const Character& hero, const engine::Node& area)
{
    const engine::Vec2 a = hero.getPosition();
    const engine::Size as = hero.getContentSize();
    const engine::Vec2 b = area.getPosition();
    const engine::Size bs = area.getContentSize();
    return a.x + as.width >= b.x && a.y + as.height >= b.y && a.x < b.x + bs.width && a.y <= b.y + bs.height;
}

engine::ParticleSystem* addGroundParticles(LevelObject& area, const MapData& map, const char* particleFile)
{
    const float s = static_cast<float>(map.getSizeTile());
    const engine::Size whole = area.getContentSize();
    auto field = engine::Node::create();
    if (bottomRowHasGap(area, map)) {
        field->setContentSize(whole);
    } else if (area.getData().h >= 2) {
        field->setContentSize(engine::Size(whole.width, whole.height - s));
        field->setPosition(0, s);
    } else {
        return nullptr;
    }
    // Created before the field is attached, so a missing file leaves no empty node on the area.
    auto particles = engine::ParticleSystem::create(particleFile);
    if (!particles) return nullptr;
    area.addChild(field);
    particles->setPositionType(engine::ParticleSystem::PositionType::GROUPED);
    field->addChild(particles);
    const engine::Size size = field->getContentSize();
    const engine::Vec2 fileVariance = particles->getPosVar();
    const float fileSpread = fileVariance.x * fileVariance.y;
    // With a zero variance the file's own count stays, which also avoids a division by zero.
    if (fileSpread > 0) {
        // An 80 x 40 area with a file variance of 10 x 10 wants 40 * 20 * 5 / 100 = 40 particles;
        // large areas stop at 256.
        const float wanted = size.width / 2 * size.height / 2 * kParticleDensity / fileSpread;
        particles->setTotalParticles(static_cast<int>(std::min<float>(kMostParticles, std::trunc(wanted))));
    }
    particles->setPosVar(engine::Vec2(size.width / 2, size.height / 2));
    particles->setPosition(size.width / 2, size.height / 2);
    return particles.get();
}

void layGroundSheets(LevelObject& area, const MapData& map, const char* sheetFrame, float shiftX, float lift)
{
    const int s = map.getSizeTile();
    const CatalogueEntry& d = area.getData();
    for (int i = 0; i < d.w; ++i)
        for (int j = -1; j < d.h; ++j) {
            const int x = area.getTileX() + i;
            const int y = area.getTileY() + j;
            if (map.getTileIdData(x, y + 1) != TileData::kEmpty || map.getTileIdData(x, y) != kPlainGround) continue;
            auto sheet = engine::Sprite::createWithSpriteFrameName(sheetFrame);
            sheet->setAnchorPoint(engine::Vec2(0.5f, 1));
            // One point wider than the tile, so neighbouring sheets overlap: with 40-point tiles
            // an 82-point sheet is scaled by 0.5 to 41.
            if (sheet->getContentSize().width > 0) sheet->setScale((s + 1) / sheet->getContentSize().width);
            // The top anchor sits on the cell's upper edge: row -1 gives y 0, the area's bottom,
            // before the lift.
            sheet->setPosition(static_cast<float>(s / 2 + s * i) + shiftX, lift + static_cast<float>(s * (j + 1)));
            area.addChild(sheet);
        }
}
