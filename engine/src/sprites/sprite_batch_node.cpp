/*
 * Creates a batch node around a texture, given directly or loaded by file name; both ways end in
 * createWithTexture, which sets it after creation.
 */
#include "engine/sprites/sprite_batch_node.h"

#include "engine/render/texture_cache.h"

namespace engine {

RefPtr<SpriteBatchNode> SpriteBatchNode::create(const std::string& fileName)
{
    auto texture = TextureCache::getInstance().addImage(fileName);
    return createWithTexture(texture.get());
}

RefPtr<SpriteBatchNode> SpriteBatchNode::createWithTexture(Texture2D* texture)
{
    auto batch = createWith<SpriteBatchNode>();
    batch->setTexture(texture);
    return batch;
}

} // namespace engine
