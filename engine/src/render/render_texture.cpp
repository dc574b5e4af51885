/*
 * Draws into an off-screen renderer and copies its pixels into a texture that a child sprite
 * shows. Draws made after begin() reach the sprite only when end() or clear() reads them back.
 */
#include "engine/render/render_texture.h"

#include "engine/io/file_utils.h"
#include "engine/log.h"

namespace engine {

RefPtr<RenderTexture> RenderTexture::create(int width, int height)
{
    auto target = makeRef<RenderTexture>();
    if (!target->initWithWidthAndHeight(width, height)) return nullptr;
    return target;
}

bool RenderTexture::initWithWidthAndHeight(int width, int height)
{
    if (!Node::init()) return false;
    target_ = createOffscreenRenderer(width, height);
    if (!target_) return false;
    // The backend by default wipes to opaque black at each begin; without that, drawing builds up
    // over successive begin/end pairs.
    target_->setClearsOnBegin(false);
    target_->clear(Color4B(0, 0, 0, 0));
    texture_ = Texture2D::create(target_->readPixels());
    if (!texture_) return false;
    sprite_ = Sprite::createWithTexture(texture_.get());
    addChild(sprite_);
    return true;
}

Renderer& RenderTexture::begin()
{
    target_->beginFrame();
    return *target_;
}

Renderer& RenderTexture::beginWithClear(const Color4B& color)
{
    target_->beginFrame();
    target_->clear(color);
    return *target_;
}

void RenderTexture::end()
{
    target_->endFrame();
    texture_->updatePixels(target_->readPixels());
}

void RenderTexture::clear(const Color4B& color)
{
    target_->clear(color);
    texture_->updatePixels(target_->readPixels());
}

// Gives the picture as last copied by end() or clear().
RgbaImage RenderTexture::newImage() const
{
    return texture_->getPixels();
}

// Reads the renderer, not the texture, so draws still awaiting end() are included; "/a.png" is
// used as is, "a.png" goes under the writable path.
bool RenderTexture::saveToFile(const std::string& fileName) const
{
    const std::string path =
        !fileName.empty() && fileName.front() == '/' ? fileName : FileUtils::getInstance().getWritablePath() + fileName;
    return target_->savePng(path);
}

} // namespace engine
