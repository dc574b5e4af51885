#include "platformer/objects/spikes.h"

#include "engine/sprites/sprite.h"
#include "platformer/level_session.h"

bool Spikes::initWith(DormantObject*, LevelSession* session)
{
    const int s = session->getMap()->getSizeTile();
    const int columns = getData().w;
    // Low and a point short of the full width, so a hero beside the row is not on it.
    setContentSize(engine::Size(static_cast<float>(columns * s - 1), static_cast<float>(s / 4)));
    for (int i = 0; i < columns; ++i) {
        auto spikes = engine::Sprite::createWithSpriteFrameName("velk_tile-thorn.png");
        spikes->setAnchorPoint(engine::Vec2(0.5f, 0));
        spikes->setPosition(static_cast<float>(s / 2 + i * s), 0);
        addChild(spikes);
    }
    return true;
}

void Spikes::updateEnd(LevelSession* session)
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
    if (a.x + w < left || a.y + h < bottom || a.x > right || a.y > top + 1) return;
    if (!(p.y > top || bottom > p.y + h)) {
        // Already level with the spikes before this step: he walked into their side.
        hero->setPositionX(a.x > p.x ? left - w - 1 : right + 1);
        hero->speedX = 0;
    } else if (a.y > p.y) {
        hero->setPositionY(bottom - h - 1);
        hero->colitionOnTop();
    } else {
        hero->death();
    }
}
