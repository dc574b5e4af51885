/*
 * Looks for a picture in memory, then in the cache file, then on the network, and shows the
 * default, if one is given, while the request runs. The URL's MD5 names both cache entries and
 * travels with the request, so onHttpResponse can tell the current picture from one asked for
 * earlier. Whatever is to be shown goes through the two-argument initWithUrl, which sets the first
 * texture or replaces the shown one and then fits it to displaySize.
 */
#include "ui/sprite_downloader.h"

#include "core/utilities.h"
#include "data/data.h"
#include "engine/log.h"
#include "engine/render/texture_cache.h"
#include "net/game_hub.h"
#include "net/http_request.h"

namespace {

void writeCacheFile(const std::string& key, const std::string& bytes)
{
    auto file = engine::makeRef<base::Data>(bytes.data(), int(bytes.size()));
    file->saveFile(key, false, 0);
}

} // namespace

engine::RefPtr<engine::Texture2D> SpriteDownloader::decodeAndCache(const std::string& bytes,
                                                                   const std::string& key) const
{
    auto image = engine::makeRef<ImageEx>();
    if (!image->initWithImageData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), format_))
        return nullptr;
    return engine::TextureCache::getInstance().addImage(image->getRgbaImage(), key);
}

void SpriteDownloader::initWithUrl(const std::string& url, const std::string& defaultPath, bool force)
{
    defaultPath_ = defaultPath;
    if (url.empty()) {
        initWithUrl(nullptr, defaultPath);
        return;
    }
    key_ = Utilities::md5(url);
    auto& cache = engine::TextureCache::getInstance();
    if (!force) {
        if (auto cached = cache.getTextureForKey(key_)) {
            initWithUrl(cached.get(), defaultPath);
            return;
        }
        // A missing, empty or undecodable file falls through to the network request.
        if (auto bytes = base::getFileData(key_, "rb", false, engine::FileKind::AtlasPage); bytes && !bytes->empty()) {
            const std::string fileBytes(bytes->begin(), bytes->end());
            if (auto texture = decodeAndCache(fileBytes, key_)) {
                initWithUrl(texture.get(), defaultPath);
                return;
            }
        }
    }
    // The callback gets its own copy, because another call may change key_ before the answer
    // comes.
    const std::string key = key_;
    // No busy indicator: a picture arriving late is no reason to block the screen.
    if (GameHub* controller = GameHub::sharedGameHub())
        controller->httpRequest(
            this, [this, key](HttpResult* result) { onHttpResponse(result, key); }, url, "", "", false, false);
    auto fallback = defaultPath.empty() ? nullptr : cache.addImage(defaultPath);
    initWithUrl(fallback.get(), defaultPath);
}

void SpriteDownloader::onHttpResponse(HttpResult* result, const std::string& key)
{
    // Only the body counts: some servers send a picture with an error status.
    if (!result || result->responseBody.empty()) return;
    auto& cache = engine::TextureCache::getInstance();
    auto cached = cache.getTextureForKey(key);
    // An answer for an earlier URL is kept for later use but must not replace the current picture.
    if (key != key_) {
        // The file is written only after the bytes have decoded, so a body that is not a picture
        // leaves no file behind.
        if (!cached && decodeAndCache(result->responseBody, key)) writeCacheFile(key, result->responseBody);
        return;
    }
    if (!cached) {
        cached = decodeAndCache(result->responseBody, key);
        if (!cached) return;
        writeCacheFile(key, result->responseBody);
    }
    initWithUrl(cached.get(), defaultPath_);
}

void SpriteDownloader::initWithUrl(engine::Texture2D* texture, const std::string& defaultPath)
{
    if (getTexture() == nullptr) {
        if (texture) {
            initWithTexture(texture,
                            engine::Rect(0, 0, float(texture->getWidth()), float(texture->getHeight())));
        } else if (!defaultPath.empty()) {
            initWithFile(defaultPath);
        }
    } else {
        if (!texture || texture == getTexture()) return;
        engine::log("size beforce:%f,%f", getContentSize().width, getContentSize().height);
        setTexture(texture);
        // The new picture may differ in size, so the rectangle has to follow it, and the scale
        // below with it.
        setTextureRect(engine::Rect(0, 0, float(texture->getWidth()), float(texture->getHeight())));
        engine::log("size beforce:%f,%f", getContentSize().width, getContentSize().height);
    }
    const engine::Size& size = getContentSize();
    // A 200 x 100 picture with a displaySize of 50 x 50 gets the scales 0.25 and 0.5. An empty
    // picture is left unscaled, which avoids dividing by zero.
    if (displaySize != engine::Size(0, 0) && size.width > 0 && size.height > 0)
        setScale(displaySize.width / size.width, displaySize.height / size.height);
}
