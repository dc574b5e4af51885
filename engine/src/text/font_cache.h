#pragma once
// Opened TrueType faces, shared by every label that asks for the same file, size and outline, so
// that a screen full of labels opens each face once. A face is opened once and kept for the run.
#include <SDL_ttf.h>

#include <map>
#include <set>
#include <string>
#include <tuple>

namespace engine {

class FontCache {
public:
    static FontCache& getInstance();
    ~FontCache();

    // fontFile is an asset name or a path. Null when the file cannot be found or opened; the
    // failure is logged once per file, so a missing font costs one line however many labels use it.
    TTF_Font* getFont(const std::string& fontFile, int pixelSize, int outline);

private:
    FontCache() = default;
    using Key = std::tuple<std::string, int, int>;
    std::map<Key, TTF_Font*> fonts_;
    std::set<std::string> failedFiles_;
};

} // namespace engine
