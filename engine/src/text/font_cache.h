#pragma once
// Opened TrueType faces, shared by every label that asks for the same file, size and outline, so
// that a screen full of labels opens each face once. A face is opened once and kept for the run.
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace engine {

class FontCache {
public:
    static FontCache& getInstance();
    ~FontCache();

    // fontFile is an asset name or a path. Null when the file cannot be found, is over the cap of
    // its kind or cannot be opened; the failure is logged once per file, so a missing font costs
    // one line however many labels use it.
    TTF_Font* getFont(const std::string& fontFile, int pixelSize, int outline);
    // Why getFont gave null for this file, in words for the player; empty while it has not failed.
    std::string failureOf(const std::string& fontFile) const;

private:
    FontCache() = default;
    using Key = std::tuple<std::string, int, int>;
    std::map<Key, TTF_Font*> fonts_;
    // A face reads its file while it draws, so each file's bytes stay as long as the cache.
    std::map<std::string, std::vector<uint8_t>> fileBytes_;
    std::map<std::string, std::string> failedFiles_;
};

} // namespace engine
