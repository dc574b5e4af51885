#pragma once
// A nine-slice picture in a wrapper node, anchored at its middle. Asked to become smaller than its
// picture along an axis, it scales the picture down on that axis instead of squeezing the borders
// together, so a glow or frame keeps its proportions at small sizes.
#include <string>

#include "engine/scene/node.h"

namespace engine {
class Scale9Sprite;
class SpriteBatchNode;
} // namespace engine

class Scale9SpriteEx : public engine::Node {
public:
    // rect: part of the file's picture, the zero rectangle for all of it. capInsets as for the
    // engine's nine-slice sprite. A missing file leaves a valid, empty wrapper.
    static engine::RefPtr<Scale9SpriteEx> create(const std::string& file, const engine::Rect& rect,
                                                 const engine::Rect& capInsets);
    virtual bool initWithFile(const std::string& file, const engine::Rect& rect, const engine::Rect& capInsets);

    void setContentSize(const engine::Size& size) override;
    void setColor(const engine::Color3B& color) override;
    void setOpacity(uint8_t opacity) override;

    engine::Scale9Sprite* getScale9Sprite() const { return scale9_.get(); }
    engine::SpriteBatchNode* getBatchNode() const { return batch_.get(); }

private:
    engine::RefPtr<engine::Scale9Sprite> scale9_;
    engine::RefPtr<engine::SpriteBatchNode> batch_;
};
