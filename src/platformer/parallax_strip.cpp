#include "platformer/parallax_strip.h"

#include <cmath>

#include "engine/sprites/sprite.h"

bool ParallaxStrip::initWith(const std::string& pictureFile, float visibleWidth)
{
    auto strip = engine::Node::create();
    strip_ = strip.get();
    addChild(strip);
    float sum = 0;
    float copyWidth = 0;
    do {
        auto copy = engine::Sprite::create(pictureFile);
        copy->setAnchorPoint(engine::Vec2(0, 0));
        copy->setPosition(sum, 0);
        copy->setScale(scale_);
        copy->setOpacity(150);
        copy->setBlendFunc(engine::BlendFunc::ALPHA_PREMULTIPLIED);
        copy->setColor(engine::Color3B::WHITE);
        copyWidth = copy->getContentSize().width * scale_;
        strip_->addChild(copy);
        // Neighbours butt exactly: the copies are see-through, so any overlap would draw a
        // column twice, a bright seam wherever it covers a pixel centre.
        sum += copyWidth;
    } while (copyWidth > 1 && sum <= visibleWidth + copyWidth);
    tileWidth_ = copyWidth;
    return true;
}

void ParallaxStrip::updateWith(float mapX)
{
    if (tileWidth_ <= 0) return;
    float x = mapX * parallax_;
    x = x - tileWidth_ * std::trunc(x / tileWidth_);
    if (x > 0) x -= tileWidth_;
    strip_->setPositionX(x);
}
