/*
 * Places a pair of end glows when the portal is made, then at each frame's end compares the hero's
 * box with the portal's box. The hero's previous position says whether he was inside, and his
 * current one says which end he has reached. A wrap changes one coordinate of his position and
 * leaves his speed alone.
 */
#include "platformer/objects/wrap_portal.h"

#include "engine/sprites/layer_color.h"
#include "platformer/level_session.h"

namespace {

const engine::Color3B kGlowColor{0, 255, 0};
constexpr uint8_t kGlowOpacity = 120;

} // namespace

// The glows are laid out once, from vertical_ as it stands here, so setVertical has to be called
// before this.
bool WrapPortal::initWith(DormantObject*, LevelSession* session)
{
    const CatalogueEntry& d = getData();
    const int s = session->getMap()->getSizeTile();
    setContentSize(engine::Size(static_cast<float>(d.w * s), static_cast<float>(d.h * s)));
    const float w = getContentSize().width;
    const float h = getContentSize().height;
    const float half = static_cast<float>(s / 2);
    if (vertical_) {
        addGlow(engine::Rect(0, h - half, w, half), engine::Vec2(0, -1));
        addGlow(engine::Rect(0, 0, w, half), engine::Vec2(0, 1));
    } else {
        addGlow(engine::Rect(0, 0, half, h), engine::Vec2(1, 0));
        addGlow(engine::Rect(w - half, 0, half, h), engine::Vec2(-1, 0));
    }
    return true;
}

void WrapPortal::addGlow(const engine::Rect& box, const engine::Vec2& towardsInside)
{
    // The glow is strongest at the portal's outer edge and fades to nothing half a tile in, along
    // towardsInside.
    auto glow = engine::LayerGradient::create(engine::Color4B(kGlowColor, kGlowOpacity), engine::Color4B(kGlowColor, 0),
                                              towardsInside);
    glow->setContentSize(box.size);
    glow->setPosition(box.origin);
    glow->setBlendFunc(engine::BlendFunc::ADDITIVE);
    addChild(glow);
}

void WrapPortal::updateEnd(LevelSession* session)
{
    Character* hero = session->getHero();
    if (hero->dead) return;
    const engine::Vec2 p = hero->previousPosition;
    const engine::Vec2 a = hero->getPosition();
    const float w = hero->getContentSize().width;
    const float h = hero->getContentSize().height;
    const float left = getPositionX();
    const float bottom = getPositionY();
    const float right = left + getContentSize().width;
    const float top = bottom + getContentSize().height;
    // Only a hero who was wholly inside at the start of the frame can pass through an end.
    if (p.x < left || p.x + w > right || p.y < bottom || p.y + h > top) return;
    if (vertical_) {
        if (a.x < left || a.x + w > right) return;
        // The overshoot is carried across. With bottom 0, top 200 and h 40, a fall to y = -3 gives
        // 200 - 40 - 1 - 3 = 156. A rise to y = 163 has its head at 203, which is 4 past 199, and
        // comes out at 4 + 1 = 5. The speed tests keep a falling hero, newly placed near the top,
        // from being sent straight back.
        if (hero->speedY <= 0 && a.y <= bottom) hero->setPositionY(top - h - 1 - (bottom - a.y));
        else if (hero->speedY > 1 && a.y + h >= top - 1) hero->setPositionY((a.y + h - (top - 1)) + (bottom + 1));
        return;
    }
    // A horizontal portal goes by position alone, and the hero must still fit between its bottom
    // and top.
    if (a.y < bottom || a.y + h > top) return;
    if (a.x <= left) hero->setPositionX(right - w - 1 - (left - a.x));
    else if (a.x + w >= right - 1) hero->setPositionX((a.x + w - (right - 1)) + (left + 1));
}
