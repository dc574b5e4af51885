#pragma once
// The process-wide list of named sprite frames, filled from atlas property lists written by our
// atlas packer (XML plist, frame formats 1 to 3: plain, rotated and trimmed frames).
#include <map>
#include <set>
#include <string>

#include "engine/sprites/sprite_frame.h"

namespace engine {

class SpriteFrameCache {
public:
    static SpriteFrameCache& getInstance();

    // Loads the texture through the texture cache and adds every frame of the list. False (after
    // one log line) when either file is missing or unreadable; nothing is added then. error, when
    // given, receives which file is wrong and how.
    bool addSpriteFramesWithFile(const std::string& plistName, const std::string& textureName,
                                 std::string* error = nullptr);
    // The same for a list already in memory; label names it in the log.
    bool addSpriteFramesWithData(const std::string& plistText, Texture2D* texture, const std::string& label,
                                 std::string* error = nullptr);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);

    // Null when absent, with one log line per missing name for the whole run.
    RefPtr<SpriteFrame> getSpriteFrameByName(const std::string& name);
    // Null when absent, silently: for callers that have another place to look.
    RefPtr<SpriteFrame> findSpriteFrame(const std::string& name) const;

    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFrames();
    size_t getSpriteFrameCount() const { return frames_.size(); }

private:
    SpriteFrameCache() = default;

    std::map<std::string, RefPtr<SpriteFrame>> frames_;
    std::set<std::string> reportedMissing_;
};

} // namespace engine
