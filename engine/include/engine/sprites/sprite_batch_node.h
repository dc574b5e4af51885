#pragma once
// A plain node that holds sprites cut from one texture. Nothing special happens when it draws:
// its children simply come one after the other with the same texture, and the renderer merges
// such neighbouring draws into one batch.
#include <string>

#include "engine/render/texture.h"
#include "engine/scene/node.h"

namespace engine {

class SpriteBatchNode : public Node {
public:
    // Kept without a texture (the texture cache logs the missing file) so callers go on.
    static RefPtr<SpriteBatchNode> create(const std::string& fileName);
    static RefPtr<SpriteBatchNode> createWithTexture(Texture2D* texture);

    Texture2D* getTexture() const { return texture_.get(); }
    void setTexture(Texture2D* texture) { texture_ = RefPtr<Texture2D>::share(texture); }

private:
    RefPtr<Texture2D> texture_;
};

} // namespace engine
