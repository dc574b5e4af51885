/*
 * Opens font faces through SDL_ttf on first request and keeps ownership of them, so callers must
 * not close what they get. A request is answered from the open faces first, then from the recorded
 * failures, and only then from disk; sizes and outlines of one file share its bytes.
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
    // Runs before the members are destroyed, so the bytes the faces read from still exist while
    // they close.
    for (auto& entry : fonts_) TTF_CloseFont(entry.second);
}

TTF_Font* FontCache::getFont(const std::string& fontFile, int pixelSize, int outline)
{
    Key key(fontFile, pixelSize, outline);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    // A failure bars the file for every size and outline not yet open; faces opened earlier are
    // still found above.
    if (failedFiles_.count(fontFile)) return nullptr;

    if (!TTF_WasInit() && TTF_Init() != 0) {
        log("Label: cannot start the font renderer: %s", TTF_GetError());
        failedFiles_.emplace(fontFile, std::string("the font renderer cannot start: ") + TTF_GetError());
        return nullptr;
    }
    auto bytes = fileBytes_.find(fontFile);
    if (bytes == fileBytes_.end()) {
        std::string path = FileUtils::getInstance().fullPathForFilename(fontFile);
        if (path.empty()) {
            log("Label: font %s not found", fontFile.c_str());
            failedFiles_.emplace(fontFile, "it is not there");
            return nullptr;
        }
        // A file over the cap says so itself.
        auto read = readCappedFile(path, FileKind::Font);
        if (!read) {
            failedFiles_.emplace(fontFile, "it is unreadable or too large");
            return nullptr;
        }
        bytes = fileBytes_.emplace(fontFile, std::move(*read)).first;
    }
    // The 1 makes SDL_ttf close the stream with the face. The memory behind it stays ours, and map
    // entries do not move when others are added.
    TTF_Font* font = TTF_OpenFontRW(SDL_RWFromConstMem(bytes->second.data(), int(bytes->second.size())), 1, pixelSize);
    if (!font) {
        log("Label: cannot open font %s: %s", fontFile.c_str(), TTF_GetError());
        failedFiles_.emplace(fontFile, std::string("it cannot be opened as a font: ") + TTF_GetError());
        return nullptr;
    }
    if (outline > 0) TTF_SetFontOutline(font, outline);
    fonts_.emplace(std::move(key), font);
    return font;
}

std::string FontCache::failureOf(const std::string& fontFile) const
{
    auto it = failedFiles_.find(fontFile);
    return it == failedFiles_.end() ? std::string() : it->second;
}

} // namespace engine
