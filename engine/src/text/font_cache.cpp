/*
 * Opens each face on first request and hands out the same pointer afterwards, so the cache owns
 * the faces and callers must not close them. One instance hangs off the current Runtime.
 */
#include "text/font_cache.h"

#include "engine/io/file_utils.h"
#include "engine/log.h"
#include "platform/runtime.h"

namespace engine {

FontCache& FontCache::getInstance()
{
    auto& fonts = Runtime::current().fonts;
    if (!fonts) fonts.reset(new FontCache());
    return *fonts;
}

FontCache::~FontCache()
{
    for (auto& entry : fonts_) TTF_CloseFont(entry.second);
}

TTF_Font* FontCache::getFont(const std::string& fontFile, int pixelSize, int outline)
{
    Key key(fontFile, pixelSize, outline);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    // A failure is remembered per file, not per size, so one failed open refuses new sizes of that
    // file, while faces already open are still found above.
    if (failedFiles_.count(fontFile)) return nullptr;

    if (!TTF_WasInit() && TTF_Init() != 0) {
        log("Label: cannot start the font renderer: %s", TTF_GetError());
        failedFiles_.insert(fontFile);
        return nullptr;
    }
    std::string path = FileUtils::getInstance().fullPathForFilename(fontFile);
    if (path.empty()) {
        log("Label: font %s not found", fontFile.c_str());
        failedFiles_.insert(fontFile);
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
    if (!font) {
        log("Label: cannot open font %s: %s", fontFile.c_str(), TTF_GetError());
        failedFiles_.insert(fontFile);
        return nullptr;
    }
    if (outline > 0) TTF_SetFontOutline(font, outline);
    fonts_.emplace(std::move(key), font);
    return font;
}

} // namespace engine
