/*
 * Keeps sprite frames by name and fills itself from property lists that describe the pictures in a
 * texture. addSpriteFramesWithFile reads the list and loads the texture, then
 * addSpriteFramesWithData parses the XML, with parseFrame turning each entry into plain values.
 * Frames enter the cache only after the whole list has parsed. Lookups share frames_, and
 * reportedMissing_ limits the log to one line per missing name until that name is added or the
 * cache is emptied.
 */
#include "engine/sprites/sprite_frame_cache.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/io/file_utils.h"
#include "engine/log.h"
#include "engine/render/texture_cache.h"
#include "platform/runtime.h"

namespace engine {

namespace {

using tinyxml2::XMLElement;

// The <key>/<value> pairs of a plist <dict>, in order.
std::vector<std::pair<std::string, const XMLElement*>> entriesOf(const XMLElement* dict)
{
    std::vector<std::pair<std::string, const XMLElement*>> entries;
    if (!dict) return entries;
    for (const XMLElement* key = dict->FirstChildElement("key"); key; key = key->NextSiblingElement("key")) {
        const XMLElement* value = key->NextSiblingElement();
        // A key followed directly by another key has no value and is skipped, so it cannot take
        // the next key as its value.
        if (!value || std::strcmp(value->Name(), "key") == 0) continue;
        entries.emplace_back(key->GetText() ? key->GetText() : "", value);
    }
    return entries;
}

// The first entry wins when a name occurs twice, and a null dict gives null, so lookups can be
// nested without checks between them.
const XMLElement* valueOf(const XMLElement* dict, const char* name)
{
    for (const auto& [key, value] : entriesOf(dict))
        if (key == name) return value;
    return nullptr;
}

// The order of names is the order of preference, whatever the order in the list.
const XMLElement* firstValueOf(const XMLElement* dict, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (const XMLElement* value = valueOf(dict, name)) return value;
    return nullptr;
}

// Every number in a text such as "{{1,2},{3,4}}", in order.
std::vector<float> numbersIn(const XMLElement* value)
{
    std::vector<float> numbers;
    const char* text = value ? value->GetText() : nullptr;
    if (!text) return numbers;
    const char* p = text;
    while (*p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            float n = std::strtof(p, &end);
            // A lone sign or dot starts like a number but is none; stepping over it keeps the loop
            // from standing still.
            if (end == p) {
                ++p;
                continue;
            }
            numbers.push_back(n);
            p = end;
        } else {
            ++p;
        }
    }
    return numbers;
}

// Returns false every time so that callers can report and leave in one statement; error may be
// null.
bool failWith(std::string* error, const std::string& reason)
{
    if (error) *error = reason;
    return false;
}

bool isTrue(const XMLElement* value) { return value && std::strcmp(value->Name(), "true") == 0; }

// Holds values only, with no pointers into the XML document.
struct ParsedFrame {
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
};

std::optional<ParsedFrame> parseFrame(const XMLElement* dict)
{
    const auto rect = numbersIn(firstValueOf(dict, {"frame", "textureRect"}));
    // The rectangle is the one required field: anything but four numbers, or a negative size,
    // marks the frame as damaged.
    if (rect.size() != 4 || rect[2] < 0 || rect[3] < 0) return std::nullopt;
    ParsedFrame frame;
    frame.rect = Rect(rect[0], rect[1], rect[2], rect[3]);
    frame.rotated = isTrue(firstValueOf(dict, {"rotated", "textureRotated"}));
    const auto source = numbersIn(firstValueOf(dict, {"sourceSize", "spriteSourceSize"}));
    // Needed before the offset, which may be computed from it; without a usable source size the
    // picture counts as untrimmed.
    frame.originalSize = source.size() == 2 ? Size(source[0], source[1]) : frame.rect.size;
    if (const auto offset = numbersIn(firstValueOf(dict, {"offset", "spriteOffset"})); offset.size() == 2) {
        frame.offset = Vec2(offset[0], offset[1]);
    } else if (const auto kept = numbersIn(valueOf(dict, "sourceColorRect")); kept.size() == 4) {
        // The kept part's centre against the original's centre; rows count down in the list.
        frame.offset = Vec2(kept[0] + kept[2] * 0.5f - frame.originalSize.width * 0.5f,
                            frame.originalSize.height * 0.5f - (kept[1] + kept[3] * 0.5f));
    }
    return frame;
}

} // namespace

SpriteFrameCache& SpriteFrameCache::getInstance()
{
    // The cache belongs to the current runtime and is made on first use, so another runtime has
    // frames of its own.
    auto& frames = Runtime::current().spriteFrames;
    if (!frames) frames.reset(new SpriteFrameCache());
    return *frames;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistName, const std::string& textureName,
                                               std::string* error)
{
    auto text = FileUtils::getInstance().getStringFromFile(plistName, FileKind::AtlasIndex);
    // The list is read before the texture, so a missing list costs no image load.
    if (!text) {
        log("SpriteFrameCache: no frame list \"%s\"", plistName.c_str());
        return failWith(error, plistName + ": missing, unreadable or too large");
    }
    std::string textureError;
    auto texture = TextureCache::getInstance().addImage(textureName, &textureError);
    if (!texture) return failWith(error, textureName + ": " + textureError);
    return addSpriteFramesWithData(*text, texture.get(), plistName, error);
}

bool SpriteFrameCache::addSpriteFramesWithData(const std::string& plistText, Texture2D* texture,
                                               const std::string& label, std::string* error)
{
    // The element pointers below point into this document and are valid only while it lives.
    tinyxml2::XMLDocument document;
    if (document.Parse(plistText.data(), plistText.size()) != tinyxml2::XML_SUCCESS) {
        log("SpriteFrameCache: \"%s\" is not a property list: %s", label.c_str(), document.ErrorStr());
        return failWith(error, label + ": not a property list");
    }
    const XMLElement* plist = document.FirstChildElement("plist");
    const XMLElement* root = plist ? plist->FirstChildElement("dict") : nullptr;
    const XMLElement* frames = valueOf(root, "frames");
    if (!texture || !frames || std::strcmp(frames->Name(), "dict") != 0) {
        log("SpriteFrameCache: \"%s\" has no frames", label.c_str());
        return failWith(error, label + ": no frames");
    }
    const XMLElement* format = valueOf(valueOf(root, "metadata"), "format");
    // A list without a format counts as 2. Text that is not a number makes atoi return 0, which
    // the range check refuses.
    const int formatNumber = format && format->GetText() ? std::atoi(format->GetText()) : 2;
    if (formatNumber < 1 || formatNumber > 3) {
        log("SpriteFrameCache: \"%s\" uses frame format %d, which we do not read", label.c_str(), formatNumber);
        return failWith(error, label + ": unknown frame format");
    }

    // Everything is parsed before frames_ is touched, so one damaged frame rejects the list and
    // leaves the cache as it was.
    std::vector<std::pair<std::string, ParsedFrame>> parsed;
    for (const auto& [name, value] : entriesOf(frames)) {
        auto frame = parseFrame(value);
        if (!frame) {
            log("SpriteFrameCache: \"%s\" has a damaged frame \"%s\"", label.c_str(), name.c_str());
            return failWith(error, label + ": damaged frame \"" + name + "\"");
        }
        parsed.emplace_back(name, *frame);
    }
    for (const auto& [name, f] : parsed) {
        // A name already in the cache gets the new frame, and within one list the last entry of a
        // name wins. Whoever still holds the old frame keeps it.
        frames_[name] = SpriteFrame::create(texture, f.rect, f.rotated, f.offset, f.originalSize);
        // Forgetting the earlier miss lets the name be logged again if it is removed and then
        // asked for.
        reportedMissing_.erase(name);
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name)
{
    if (!frame) return;
    frames_[name] = RefPtr<SpriteFrame>::share(frame);
    reportedMissing_.erase(name);
}

RefPtr<SpriteFrame> SpriteFrameCache::getSpriteFrameByName(const std::string& name)
{
    auto frame = findSpriteFrame(name);
    if (!frame && reportedMissing_.insert(name).second)
        log("SpriteFrameCache: no sprite frame \"%s\"", name.c_str());
    return frame;
}

// The silent lookup, for callers such as findPicture that have another place to try;
// getSpriteFrameByName adds the log line.
RefPtr<SpriteFrame> SpriteFrameCache::findSpriteFrame(const std::string& name) const
{
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name)
{
    frames_.erase(name);
}

void SpriteFrameCache::removeSpriteFrames()
{
    frames_.clear();
    // Names reported before are forgotten too, so misses after a full clear show up in the log
    // again.
    reportedMissing_.clear();
}

} // namespace engine
