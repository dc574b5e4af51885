// Feeds arbitrary bytes, as UserDefault.json left by an older game, a torn write or a hand
// edit, to the user-default store: every key reads as every kind, and what the store flushes
// reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <jansson.h>

#include "engine/io/user_default.h"
#include "scratch_folder.h"

namespace {

// The keys of the file as jansson sees them, so that the store is asked for what it holds.
std::vector<std::string> keysOf(const uint8_t* bytes, size_t size)
{
    std::vector<std::string> keys = {"", "missing"};
    json_error_t error;
    std::unique_ptr<json_t, void (*)(json_t*)> root(
        json_loadb(reinterpret_cast<const char*>(bytes), size, JSON_ALLOW_NUL, &error),
        [](json_t* value) { json_decref(value); });
    if (!root || !json_is_object(root.get())) return keys;
    const char* key = nullptr;
    size_t length = 0;
    json_t* value = nullptr;
    json_object_keylen_foreach(root.get(), key, length, value) keys.emplace_back(key, length);
    return keys;
}

struct Reading {
    bool flag;
    int integer;
    float real;
    double wide;
    std::string text;
};

Reading read(const engine::UserDefault& store, const std::string& key)
{
    return {store.getBoolForKey(key, true), store.getIntegerForKey(key, 7), store.getFloatForKey(key, 0.5f),
            store.getDoubleForKey(key, 0.25), store.getStringForKey(key, "none")};
}

bool sameReading(const Reading& a, const Reading& b)
{
    // A NaN cannot come back equal to itself, and JSON has no NaN to write anyway.
    return a.flag == b.flag && a.integer == b.integer && a.text == b.text &&
           (a.real == b.real || (a.real != a.real && b.real != b.real)) &&
           (a.wide == b.wide || (a.wide != a.wide && b.wide != b.wide));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const std::string path = fuzz_support::scratchFolder("user_default_fuzz") + "UserDefault.json";
    fuzz_support::writeFile(path, bytes, size);
    engine::UserDefault store(path);
    // A damaged input is moved aside; the copies would pile up over a run.
    if (!store.getUnreadableCopyPath().empty()) std::remove(store.getUnreadableCopyPath().c_str());
    const std::vector<std::string> keys = keysOf(bytes, size);
    std::vector<Reading> first;
    for (const std::string& key : keys) first.push_back(read(store, key));
    if (!store.flush()) return 0;
    engine::UserDefault again(path);
    for (size_t i = 0; i < keys.size(); ++i)
        if (!sameReading(first[i], read(again, keys[i]))) __builtin_trap();
    return 0;
}
