/*
 * Blurs pictures on the CPU in two ways. A live sprite keeps its source texture, and its setters
 * only mark the result stale, so the next draw bakes once however many settings changed. The
 * static path renders a reduced copy off screen, blurs that once and returns an ordinary sprite
 * with no link to the source.
 */
#include "ui/sprite_blur.h"

#include <cmath>

#include "engine/log.h"
#include "engine/render/image_blur.h"
#include "engine/render/render_texture.h"

engine::RefPtr<SpriteBlur> SpriteBlur::createWithTexture(engine::Texture2D* texture)
{
    auto sprite = engine::makeRef<SpriteBlur>();
    if (!sprite->initWithSource(texture)) return nullptr;
    return sprite;
}

bool SpriteBlur::initWithSource(engine::Texture2D* texture)
{
    if (!texture) return false;
    // Kept apart from the displayed texture so that each bake starts from the sharp picture;
    // blurring the last result again would add up.
    source_ = engine::RefPtr<engine::Texture2D>::share(texture);
    blurRadius_ = 0;
    blurSampleNum_ = kDefaultSampleNum;
    return initWithTexture(texture, engine::Rect(0, 0, float(texture->getWidth()), float(texture->getHeight())));
}

void SpriteBlur::setBlurRadius(float radius)
{
    if (radius == blurRadius_) return;
    blurRadius_ = radius;
    stale_ = true;
}

void SpriteBlur::setBlurSampleNum(float samples)
{
    if (samples == blurSampleNum_) return;
    blurSampleNum_ = samples;
    stale_ = true;
}

void SpriteBlur::bake()
{
    // Cleared before the attempt, so a failed blur is not tried again on every draw but waits for
    // the next changed setting. Until then the sharp source is shown.
    stale_ = false;
    auto blurred = engine::Texture2D::create(
        engine::blurImage(source_->getPixels(), blurRadius_, int(std::lround(blurSampleNum_))));
    setTexture(blurred ? blurred.get() : source_.get());
}

void SpriteBlur::draw(engine::Renderer& renderer, const engine::AffineTransform& nodeToWorld)
{
    if (stale_) bake();
    engine::Sprite::draw(renderer, nodeToWorld);
}

engine::RefPtr<engine::Sprite> SpriteBlur::createSpriteStatic(engine::Texture2D* texture, float reduction,
                                                              float radius, float samples)
{
    if (!texture || reduction <= 0) return nullptr;
    // The size is cut to whole pixels: 1023 at a reduction of 4 gives 255, though the scaled
    // picture is 255.75 wide, so the last fraction falls outside the target.
    const int width = int(float(texture->getWidth()) / reduction);
    const int height = int(float(texture->getHeight()) / reduction);
    auto target = engine::RenderTexture::create(width, height);
    if (!target) return nullptr;

    // Reduce first, then blur the small picture: the blur is the costly part.
    auto picture = engine::Sprite::createWithTexture(texture);
    // The picture is drawn with the identity transform, so its corner must be the anchor for it to
    // start at the target's origin.
    picture->setAnchorPoint({0, 0});
    picture->setScale(1.0f / reduction);
    picture->visit(target->begin(), engine::AffineTransform::identity());
    target->end();

    auto blurred = engine::Texture2D::create(engine::blurImage(target->newImage(), radius, int(std::lround(samples))));
    if (!blurred) {
        engine::log("createSpriteStatic: cannot make the blurred texture of %d x %d", width, height);
        return nullptr;
    }
    return engine::Sprite::createWithTexture(blurred.get());
}
