#include "platformer/character.h"

bool Character::initWith(const engine::Size& box)
{
    setContentSize(box);
    return true;
}

void Character::jump(float speed)
{
    speedY = speed;
    groundCounter = 0;
}

void Character::stand()
{
    speedY = 0;
    groundCounter = kGroundFrames;
    wallContact = 0;
}

void Character::colitionOnTop()
{
    speedY = 0.4f;
    slowRise = 0;
}

void Character::death()
{
    if (dead) return;
    dead = true;
    speedY = 6;
    if (onDeath_) onDeath_();
}

void Character::setFace(int face)
{
    facingRight = face == 1;
}
