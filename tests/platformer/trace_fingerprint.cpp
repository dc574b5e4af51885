/*
 * Condenses a trace of JSON lines into a short text that can be kept and compared with a later
 * run. ofTrace sorts the lines into blocks of frames, with one hash byte for each frame and one
 * 32-bit digest for each field. text and parse turn the blocks into lines and back.
 * firstDifference then uses the bytes to find the frame and the digests to name the fields. Blocks
 * stay ordered by first frame, because the comparison pairs them by position.
 */
#include "trace_fingerprint.h"

#include <jansson.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

namespace {

// Takes the hash so far, so calls can be chained: hashing two strings in turn equals hashing them
// joined. The unsigned char keeps bytes above 127 from being sign-extended, and overflow wraps by
// design.
uint32_t fnv1a(uint32_t hash, const std::string& bytes)
{
    for (unsigned char c : bytes) hash = (hash ^ c) * 16777619u;
    return hash;
}

constexpr uint32_t kFnvStart = 2166136261u;

TraceFingerprint::Block& blockOf(TraceFingerprint& print, int frame)
{
    // Integer division rounds down to the block's start: with blocks of 50, frame 130 would give
    // 100.
    const int first = frame / TraceFingerprint::kFramesPerBlock * TraceFingerprint::kFramesPerBlock;
    for (auto& block : print.blocks)
        if (block.firstFrame == first) return block;
    TraceFingerprint::Block block;
    block.firstFrame = first;
    auto later = std::find_if(print.blocks.begin(), print.blocks.end(),
                              [&](const TraceFingerprint::Block& b) { return b.firstFrame > first; });
    // Inserting before the first later block keeps the order even when frames arrive out of turn.
    // The reference returned holds only until the next insertion, which may move the blocks.
    return *print.blocks.insert(later, std::move(block));
}

std::string valueText(json_t* value)
{
    // JSON_ENCODE_ANY lets a bare number or string be dumped, not just objects and arrays. The
    // caller of json_dumps owns the text and must free it.
    char* dumped = json_dumps(value, JSON_ENCODE_ANY | JSON_COMPACT);
    std::string text = dumped ? dumped : "";
    free(dumped);
    return text;
}

} // namespace

TraceFingerprint TraceFingerprint::ofTrace(const std::string& trace)
{
    TraceFingerprint print;
    std::istringstream lines(trace);
    std::string line;
    while (std::getline(lines, line)) {
        json_t* object = json_loads(line.c_str(), 0, nullptr);
        json_t* frameValue = object ? json_object_get(object, "frame") : nullptr;
        // Lines that are not JSON, or have no whole frame number of 0 or more, are skipped.
        // json_decref accepts the null of a failed parse.
        if (!json_is_integer(frameValue) || json_integer_value(frameValue) < 0) {
            json_decref(object);
            continue;
        }
        const int frame = int(json_integer_value(frameValue));
        Block& block = blockOf(print, frame);
        const size_t index = size_t(frame - block.firstFrame);
        // Frames skipped on the way are filled with 0, so a byte's place always gives its frame.
        if (block.frames.size() <= index) block.frames.resize(index + 1, 0);
        // The byte so far seeds the hash, so several lines for one frame all count, in their
        // order.
        block.frames[index] = uint8_t(fnv1a(block.frames[index], line));
        const char* key = nullptr;
        json_t* value = nullptr;
        json_object_foreach(object, key, value)
        {
            if (std::string(key) == "frame") continue;
            auto [field, added] = block.fields.try_emplace(key, kFnvStart);
            // The frame number goes in with the value, so the same value one frame later changes
            // the digest.
            field->second = fnv1a(field->second, std::to_string(frame) + "=" + valueText(value) + ";");
        }
        json_decref(object);
    }
    return print;
}

std::string TraceFingerprint::text() const
{
    std::string out;
    char hex[16];
    for (const Block& block : blocks) {
        out += std::to_string(block.firstFrame) + " ";
        for (uint8_t byte : block.frames) {
            // Two digits for each byte, so 10 is 0a, let parse cut the run of bytes without
            // separators.
            std::snprintf(hex, sizeof hex, "%02x", byte);
            out += hex;
        }
        for (const auto& [name, digest] : block.fields) {
            std::snprintf(hex, sizeof hex, "%08x", digest);
            out += " " + name + ":" + hex;
        }
        out += "\n";
    }
    return out;
}

bool TraceFingerprint::parse(const std::string& text, TraceFingerprint& out)
{
    out.blocks.clear();
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        std::istringstream words(line);
        Block block;
        std::string frames, field;
        if (!(words >> block.firstFrame >> frames) || frames.size() % 2 != 0) return false;
        for (size_t i = 0; i < frames.size(); i += 2) block.frames.push_back(uint8_t(std::stoul(frames.substr(i, 2), nullptr, 16)));
        while (words >> field) {
            // The last colon is the divider, so a field name may itself contain colons.
            const size_t colon = field.rfind(':');
            if (colon == std::string::npos) return false;
            block.fields[field.substr(0, colon)] = uint32_t(std::stoul(field.substr(colon + 1), nullptr, 16));
        }
        out.blocks.push_back(std::move(block));
    }
    return true;
}

std::string TraceFingerprint::firstDifference(const TraceFingerprint& now) const
{
    const size_t shared = std::min(blocks.size(), now.blocks.size());
    for (size_t b = 0; b < shared || b < std::max(blocks.size(), now.blocks.size()); ++b) {
        // Past the shared blocks only one run has any left, and its first extra block tells
        // whether the new run is shorter or longer.
        if (b >= shared) {
            const Block& longer = b < blocks.size() ? blocks[b] : now.blocks[b];
            return "frame " + std::to_string(longer.firstFrame) + " (" +
                   (b < blocks.size() ? "the run now ends before it" : "the run now goes on past its end") + ")";
        }
        const Block& was = blocks[b];
        const Block& is = now.blocks[b];
        if (was.frames == is.frames && was.fields == is.fields) continue;
        size_t frame = 0;
        while (frame < was.frames.size() && frame < is.frames.size() && was.frames[frame] == is.frames[frame]) ++frame;
        // A field counts as differing if its digest changed or if only one run has it; the set
        // lists each name once, in order.
        std::set<std::string> differing;
        for (const auto& [field, digest] : was.fields) {
            auto found = is.fields.find(field);
            if (found == is.fields.end() || found->second != digest) differing.insert(field);
        }
        for (const auto& [field, digest] : is.fields)
            if (!was.fields.count(field)) differing.insert(field);
        std::string fields;
        for (const std::string& field : differing) fields += (fields.empty() ? "" : ", ") + field;
        return "frame " + std::to_string(was.firstFrame + int(frame)) + " (" + fields + ")";
    }
    return {};
}
