#pragma once
// A sprite showing a picture fetched from a URL, with a default picture while the fetch runs or
// when it fails. Fetched pictures are kept in the texture cache and in a file of the writable
// directory, both keyed by the MD5 of the URL, so each is decoded once and, after a restart,
// shown without the network.
#include <string>

#include "engine/sprites/sprite.h"
#include "ui/image_ex.h"

class HttpResult;

class SpriteDownloader : public engine::Sprite {
public:
    static engine::RefPtr<SpriteDownloader> create() { return engine::makeRef<SpriteDownloader>(); }

    void setFormat(ImageFormat format) { format_ = format; }
    // force fetches again even when the picture is cached.
    void initWithUrl(const std::string& url, const std::string& defaultPath, bool force);
    void changeTextureUrl(const std::string& url, const std::string& defaultPath, bool force)
    {
        initWithUrl(url, defaultPath, force);
    }
    void onHttpResponse(HttpResult* result, const std::string& key);
    // Shows the texture, or the default picture when there is none and nothing shows yet.
    void initWithUrl(engine::Texture2D* texture, const std::string& defaultPath);

    const std::string& getKey() const { return key_; }

    // When not (0, 0), the picture is scaled to cover exactly this size, each axis on its own.
    engine::Size displaySize;

private:
    // Decodes the bytes in the sprite's format and caches them under the key; null if they are
    // not such a picture.
    engine::RefPtr<engine::Texture2D> decodeAndCache(const std::string& bytes, const std::string& key) const;

    std::string defaultPath_;
    std::string key_;
    ImageFormat format_ = ImageFormat::PNG;
};
