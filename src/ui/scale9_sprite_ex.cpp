/*
 * Keeps a nine-slice sprite as the child of a plain node and passes size, colour and opacity on to
 * it. The wrapper's own content size stays the requested one, even where the inner sprite keeps
 * its full size and is scaled down to fit.
 */
#include "ui/scale9_sprite_ex.h"

#include "engine/sprites/scale9_sprite.h"
#include "engine/sprites/sprite_batch_node.h"

engine::RefPtr<Scale9SpriteEx> Scale9SpriteEx::create(const std::string& file, const engine::Rect& rect,
                                                      const engine::Rect& capInsets)
{
    auto wrapper = engine::makeRef<Scale9SpriteEx>();
    if (!wrapper->initWithFile(file, rect, capInsets)) return nullptr;
    return wrapper;
}

bool Scale9SpriteEx::initWithFile(const std::string& file, const engine::Rect& rect, const engine::Rect& capInsets)
{
    setAnchorPoint({0.5f, 0.5f});
    batch_ = engine::SpriteBatchNode::create(file);
    scale9_ = engine::Scale9Sprite::createWithBatchNode(batch_.get(), rect, capInsets);
    if (!scale9_) return false;
    // Anchored at its corner, the inner sprite starts at the wrapper's origin and so covers the
    // wrapper's box.
    scale9_->setAnchorPoint({0, 0});
    addChild(scale9_);
    // The qualified call records the size without running the override, which would size the inner
    // sprite again.
    engine::Node::setContentSize(scale9_->getContentSize());
    return true;
}

void Scale9SpriteEx::setContentSize(const engine::Size& size)
{
    engine::Node::setContentSize(size);
    if (!scale9_) return;
    const engine::Size picture = scale9_->getOriginalSize();
    // Per axis: shrinking below the picture scales, growing stretches through the insets.
    auto fit = [](float preferred, float requested, float& scale) {
        // For a picture 100 wide, a request of 40 gives scale 0.4 at width 100, and a request of
        // 250 gives scale 1 at width 250. The test against zero protects the division.
        if (preferred > 0 && preferred > requested) {
            scale = requested / preferred;
            return preferred;
        }
        scale = 1;
        return requested;
    };
    float scaleX = 1, scaleY = 1;
    const float width = fit(picture.width, size.width, scaleX);
    const float height = fit(picture.height, size.height, scaleY);
    scale9_->setScale(scaleX, scaleY);
    scale9_->setContentSize(engine::Size(width, height));
}

void Scale9SpriteEx::setColor(const engine::Color3B& color)
{
    engine::Node::setColor(color);
    if (scale9_) scale9_->setColor(color);
}

void Scale9SpriteEx::setOpacity(uint8_t opacity)
{
    engine::Node::setOpacity(opacity);
    if (scale9_) scale9_->setOpacity(opacity);
}
