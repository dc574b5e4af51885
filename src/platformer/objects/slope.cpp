/*
 * Turns a mask picture into ground the hero can walk on. initWith fetches the mask, sizes the box
 * from it and adds the visible picture. In updateBeforeCharMove the hero's two bottom corners, his
 * feet, go through processWith one after the other, left foot first. Both write to the same
 * hero->extraLift, a height change relative to his current y, so the second foot must respect what
 * the first one stored. Mask rows count upwards from the bottom of the box, and column 0 is its
 * left edge.
 */
#include "platformer/objects/slope.h"

#include <cmath>

#include "engine/log.h"
#include "platformer/level_session.h"

namespace {

struct SlopePicture {
    const char* key;
    const char* frame;
    bool mirrored;
};

// The four keys share two pictures, each used plain and mirrored. The flip touches the picture
// alone: the mask is used as loaded, so a mirrored slope needs a mask that already leans the other
// way.
constexpr SlopePicture kPictures[] = {
    {"line1", "drimo_line1.png", false},
    {"line2", "drimo_line1.png", true},
    {"line3", "drimo_line3.png", false},
    {"line4", "drimo_line3.png", true},
};

int stepOf(float speed) { return speed > 0 ? static_cast<int>(std::ceil(speed)) : static_cast<int>(std::floor(speed)); }

int truncated(float v) { return static_cast<int>(std::trunc(v)); }

} // namespace

// Pairs with the retain in initWith; both calls get a null mask when none was found.
Slope::~Slope() { releaseCacheLine(mask_); }

bool Slope::initWith(DormantObject*, LevelSession* session)
{
    const CatalogueEntry& d = getData();
    MapData* map = session->getMap();
    const int s = map->getSizeTile();
    mask_ = getCacheLineMapByPath(d.pic);
    retainCacheLine(mask_);
    if (mask_) {
        // The box must measure exactly the mask's pixels, because the foot tests turn a point into
        // a column and row just by subtracting the box position.
        setContentSize(engine::Size(static_cast<float>(mask_->getWidth()), static_cast<float>(mask_->getHeight())));
    } else {
        // Without its shape the slope is scenery: the hero passes it as open air.
        engine::log("Slope: no mask [%s]", d.pic.c_str());
        setContentSize(engine::Size(static_cast<float>(d.w * s), static_cast<float>(d.h * s)));
    }
    for (const SlopePicture& p : kPictures) {
        // A key missing from the table adds no picture and leaves picture_ null; the ground itself
        // still works, since it depends on the mask alone.
        if (d.key != p.key) continue;
        auto picture = engine::Sprite::createWithSpriteFrameName(p.frame);
        picture->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        picture->setPosition(getContentSize().width / 2, getContentSize().height / 2 + 1);
        picture->setFlippedX(p.mirrored);
        addChild(picture);
        picture_ = picture.get();
    }
    // The hero passes these cells freely, but walking enemies take them for a wall.
    for (int y = getTileY(); y < getTileY() + d.h; ++y)
        for (int x = getTileX(); x < getTileX() + d.w; ++x)
            if (map->getTileIdData(x, y) == TileData::kEmpty) map->setTileIdData(x, y, TileData::kInvisibleEmpty);
    return true;
}

void Slope::updateBeforeCharMove(LevelSession* session)
{
    Character* hero = session->getHero();
    if (!mask_ || hero->dead) return;
    const engine::Vec2 a = hero->getPosition();
    const float w = hero->getContentSize().width;
    const float h = hero->getContentSize().height;
    const float left = getPositionX();
    const float bottom = getPositionY();
    const float right = left + getContentSize().width;
    const float top = bottom + getContentSize().height;
    const float vx = hero->speedX;
    const float vy = hero->speedY;
    // Touching edges count as inside, both here and in the test of the moved box below.
    const bool inside = a.x + w >= left && a.y + h >= bottom && a.x <= right && a.y <= top;
    const bool leaving = a.x + w + vx < left || a.y + h + vy < bottom || a.x + vx > right || a.y + vy > top;
    if (leaving && !inside) return;
    // The head is below the box now and would reach its bottom this frame. With the bottom at 100,
    // a head at 98 and a speed of 3, 98 + 3 passes 100, so the hero bumps his head and no foot is
    // tested.
    if (!leaving && !inside && bottom > a.y + h && bottom <= a.y + h + vy) {
        hero->colitionOnTop();
        return;
    }
    // Inside a slow area the hero walks his pending steps instead of his speed.
    const int dx = hero->slowSteps != 0 ? 0 : stepOf(vx);
    // The left foot gets a left reach of the hero's width w, so it counts from the moment his
    // right side touches the box. The right foot needs no reach.
    processWith(session, a, engine::Vec2(a.x + static_cast<float>(dx), a.y + vy), dx, w, 0, false);
    processWith(session, engine::Vec2(a.x + w, a.y), engine::Vec2(a.x + w + static_cast<float>(dx), a.y + vy), dx, 0, 0,
                true);
}

bool Slope::reaches(const engine::Vec2& point, float leftReach, float rightReach) const
{
    const float left = getPositionX();
    const float bottom = getPositionY();
    return point.x >= left - leftReach && point.y >= bottom && point.x <= left + getContentSize().width + rightReach &&
        point.y <= bottom + getContentSize().height;
}

// Maps a foot beside the box to the nearest edge column. For a box from 100 to 160, x = 170
// becomes 159, column 59, and x = 80 becomes 100, column 0. At the right edge one point is taken
// off because column 60 would lie outside the mask.
float Slope::clampIntoBox(float x) const
{
    const float left = getPositionX();
    const float right = left + getContentSize().width;
    if (x >= right) return right - 1;
    if (x < left) return left;
    return x;
}

// Expects row my to be solid and returns the first open row above it, or the mask height if the
// column is solid to the top. With rows 0 to 9 solid and my = 7 the result is 10, the height where
// feet rest on row 9.
int Slope::climbFrom(int mx, int my) const
{
    int k = my + 1;
    while (k < mask_->getHeight() && mask_->get2(mx, k)) ++k;
    return k;
}

// Finds the first row at or below my that has solid ground right under it. With rows 0 to 9 solid
// and my = 12 the result is 10. If a column has no ground below a my of 0 or more, the result is
// -1, one point under the box.
int Slope::descendFrom(int mx, int my) const
{
    int k = my;
    for (; k >= 1; --k)
        if (mask_->get2(mx, k - 1)) return k;
    return k - 1;
}

void Slope::processWith(LevelSession* session, const engine::Vec2& from, const engine::Vec2& to, int dx,
                        float leftReach, float rightReach, bool isRightFoot)
{
    if (!mask_) return;
    Character* hero = session->getHero();
    const float heroX = hero->getPositionX();
    const float heroY = hero->getPositionY();
    const float left = getPositionX();
    const float bottom = getPositionY();
    const float right = left + getContentSize().width;
    const int width = mask_->getWidth();

    if (reaches(to, leftReach, rightReach)) {
        const int mx = truncated(clampIntoBox(to.x) - left);
        const int my = truncated(to.y - bottom);
        if (mx < 0 || mx >= width) return;
        // A solid target settles this foot's step whether or not the lift is taken, so the code
        // below sees open targets or targets out of reach.
        if (mask_->get2(mx, my)) {
            // The foot would end inside the ground: lift it to the surface.
            const float lift = bottom + static_cast<float>(climbFrom(mx, my)) - heroY;
            // The higher lift of the two feet wins, so neither ends up in the ground. The second
            // half lets a falling hero land: with feet at 112, a fall of 4 and the surface at 110,
            // the lift is -2, which is not above an extraLift of 0 but must still be stored.
            if (static_cast<float>(hero->extraLift) < lift || (lift <= 0 && hero->extraLift == 0)) {
                hero->extraLift = truncated(lift);
                hero->stand();
            }
            return;
        }
        if (hero->speedY == 0) {
            // The trailing foot decides: the left one when walking right, the right one when
            // walking left. The edge column must be open at foot height and solid one row below,
            // which means its surface is level with the feet.
            const bool entersFromLeft = dx > 0 && !isRightFoot && left <= heroX + static_cast<float>(dx) &&
                heroX < left && !mask_->get2(0, my) && mask_->get2(0, my - 1);
            const bool entersFromRight = dx < 0 && isRightFoot && from.x > right && !mask_->get2(width - 1, my) &&
                mask_->get2(width - 1, my - 1);
            if (entersFromLeft || entersFromRight) {
                // Walking on flat ground level with the slope's edge: step straight onto it.
                engine::log("isStandOnBefore");
                const int g = descendFrom(mx, my);
                // A positive lift means the hero is already being raised, and a drop stored here
                // would pull him back into the ground.
                if (hero->extraLift > 0) return;
                const float value = bottom + static_cast<float>(g) - heroY;
                if (value <= static_cast<float>(hero->extraLift)) {
                    hero->extraLift = truncated(value);
                    hero->stand();
                }
                return;
            }
        }
    }

    // A rising hero is left alone; otherwise a jump from the slope would be pulled back to the
    // surface.
    if (!reaches(from, leftReach, rightReach) || hero->speedY > 0) return;
    const int tx = truncated(clampIntoBox(to.x) - left);
    const int ty = truncated(to.y - bottom);
    const int fx = truncated(clampIntoBox(from.x) - left);
    const int fy = truncated(from.y - bottom);
    // Only a foot standing on the surface is carried along it.
    if (mask_->get2(fx, fy) || !mask_->get2(fx, fy - 1)) return;
    // Without a sideways step the height stays as it is, and stand() alone keeps the hero on the
    // surface.
    if (dx == 0) {
        hero->stand();
        return;
    }
    // A solid target within reach has already returned above, so this handles a step that ends
    // outside the box, measured at the nearest edge column.
    if (mask_->get2(tx, ty)) {
        const float lift = bottom + static_cast<float>(climbFrom(tx, ty)) - heroY;
        if (static_cast<float>(hero->extraLift) < lift) {
            hero->extraLift = truncated(lift);
            hero->stand();
        }
        return;
    }
    const float drop = bottom + static_cast<float>(descendFrom(tx, ty)) - heroY;
    // Downhill the lower of two drops wins, but never over a lift of 1 or more. With feet at 110
    // and the next surface at 108, the stored drop is -2, so the hero follows the ground instead
    // of floating off it.
    if (hero->extraLift < 1 && drop <= static_cast<float>(hero->extraLift)) {
        hero->extraLift = truncated(drop);
        hero->stand();
    }
}
