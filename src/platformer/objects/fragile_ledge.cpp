/*
 * Holds a one-tile ledge solid until the hero lands on it, then counts down, fades the picture and
 * finally gives the cell back to the map. The countdown doubles as the state: negative means
 * untouched.
 */
#include "platformer/objects/fragile_ledge.h"

#include "core/sound_effect_helper.h"
#include "platformer/level_session.h"
#include "platformer/objects/block_contact.h"

bool FragileLedge::initWith(DormantObject*, LevelSession* session)
{
    MapData* map = session->getMap();
    const float s = static_cast<float>(map->getSizeTile());
    setContentSize(engine::Size(s - 1, 13));
    auto picture = engine::Sprite::createWithSpriteFrameName("drimo_fragile.png");
    picture->setBlendFunc(engine::BlendFunc::ALPHA_PREMULTIPLIED);
    picture->setAnchorPoint(engine::Vec2(0.5f, 1));
    picture->setPosition((s - 1) / 2, 20);
    addChild(picture);
    picture_ = picture.get();
    fillCell(*map, getTileX(), getTileY());
    return true;
}

void FragileLedge::updateEnd(LevelSession* session)
{
    const Character* hero = session->getHero();
    if (countdown_ == kIntact) {
        if (hero->dead) return;
        const HeroBox a = heroBoxOf(*hero);
        const ObjBox b = objBoxOf(*this);
        // Only weight from above cracks it: not a brush from the side, not a head from below.
        if (!heroTouches(a, b) || a.previousSpanMeets(b.bottom, b.top()) || a.y > a.prevY) return;
        picture_->setBlendFunc(engine::BlendFunc::ADDITIVE);
        countdown_ = kBearingFrames;
        SoundEffectHelper::shareSoundEffectHelper()->playfragile();
    }
    // Runs on the landing frame too and no longer looks at the hero, so stepping off or dying does
    // not stop it.
    const int before = countdown_--;
    if (before == 1) {
        removed = true;
        removeFromParent();
        clearCell(*session->getMap(), getTileX(), getTileY());
    } else if (before <= kFadeFrames) {
        // Multiplied before dividing, or the whole-number division would give 0. The fade goes
        // from 9 * 255 / 10 = 229 down to 25, and the next frame removes the ledge.
        picture_->setOpacity(static_cast<uint8_t>((before - 1) * 255 / kFadeFrames));
    }
}
