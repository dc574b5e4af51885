/*
 * Keeps settings as typed values under string keys and stores them as one JSON object. The
 * constructor fills the map from the file, the getters and setters touch only that map, and
 * flush() writes the whole map back, so a change that is not flushed is lost when the program
 * ends. A file that cannot be understood is moved aside during loading; if that fails too, a flag
 * set there makes flush() refuse to write, which keeps the old contents.
 */
#include "engine/io/user_default.h"

#include <fcntl.h>
#include <jansson.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <string_view>
#include <system_error>

#include "engine/io/file_utils.h"
#include "engine/log.h"
#include "platform/runtime.h"

namespace engine {
namespace {

struct JsonDeleter {
    void operator()(json_t* json) const { json_decref(json); }
};
using JsonPtr = std::unique_ptr<json_t, JsonDeleter>;

// Returns a new reference that json_object_setn_new() in flush() takes over. Strings go in with
// their length, so a zero byte inside one survives the round trip; load() reads it back with
// JSON_ALLOW_NUL.
json_t* toJson(const std::variant<bool, int64_t, double, std::string>& value)
{
    if (auto* b = std::get_if<bool>(&value)) return json_boolean(*b);
    if (auto* i = std::get_if<int64_t>(&value)) return json_integer(*i);
    if (auto* d = std::get_if<double>(&value)) return json_real(*d);
    const auto& s = std::get<std::string>(value);
    return json_stringn(s.data(), s.size());
}

bool writeWhole(int fd, const char* data, size_t size)
{
    // write() may take fewer bytes than offered: of 100 bytes it may accept 60, and the next pass
    // offers the remaining 40.
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

std::string directoryOf(const std::string& path)
{
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

} // namespace

UserDefault& UserDefault::getInstance()
{
    auto& store = Runtime::current().userDefault;
    // The path is fixed when the store is first asked for; a later setWritablePath() does not move
    // it.
    if (!store) store = std::make_unique<UserDefault>(FileUtils::getInstance().getWritablePath() + "UserDefault.json");
    return *store;
}

UserDefault::UserDefault(std::string filePath) : filePath_(std::move(filePath)) { load(); }

void UserDefault::load()
{
    std::error_code ec;
    if (!std::filesystem::exists(filePath_, ec)) return;
    auto text = FileUtils::getInstance().getStringFromFile(filePath_, FileKind::UserDefaults);
    // A folder, a file over the size cap for its kind and a failed read all end here, and are
    // treated like broken JSON.
    if (!text) {
        keepUnreadableFileAside("cannot be read");
        return;
    }
    json_error_t error;
    JsonPtr root(json_loadb(text->data(), text->size(), JSON_ALLOW_NUL, &error));
    if (!root || !json_is_object(root.get())) {
        keepUnreadableFileAside(root ? "not an object" : error.text);
        return;
    }
    const char* key = nullptr;
    size_t keyLength = 0;
    json_t* value = nullptr;
    json_object_keylen_foreach(root.get(), key, keyLength, value)
    {
        // Null, arrays and nested objects match no branch below and are left out. A number's
        // spelling picks its type: 3 becomes an integer, 3.0 a real.
        std::string name(key, keyLength);
        if (json_is_boolean(value))
            values_[name] = json_is_true(value);
        else if (json_is_integer(value))
            values_[name] = static_cast<int64_t>(json_integer_value(value));
        else if (json_is_real(value))
            values_[name] = json_real_value(value);
        else if (json_is_string(value))
            values_[name] = std::string(json_string_value(value), json_string_length(value));
    }
}

void UserDefault::keepUnreadableFileAside(const char* why)
{
    // The key bindings, window and other choices in it may still be mended by hand.
    std::error_code ec;
    // The first try uses the bare suffix, later ones add ".2" to ".99". Names already taken are
    // skipped, because rename() would replace the earlier copy.
    for (int attempt = 1; attempt < 100; ++attempt) {
        std::string aside = filePath_ + kUnreadableSuffix + (attempt > 1 ? "." + std::to_string(attempt) : "");
        if (std::filesystem::exists(aside, ec)) continue;
        std::filesystem::rename(filePath_, aside, ec);
        if (ec) break;
        log("UserDefault: %s is damaged (%s), kept as %s; starting empty", filePath_.c_str(), why, aside.c_str());
        unreadableCopyPath_ = aside;
        return;
    }
    log("UserDefault: %s is damaged (%s) and cannot be moved aside; it will not be written over", filePath_.c_str(),
        why);
    keepOffFile_ = true;
}

// Another type under the key counts as missing: a stored integer 1 gives the default, not true.
bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) const
{
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto* b = std::get_if<bool>(&it->second)) return *b;
    return defaultValue;
}

// Accepts integers and reals. A real loses its fraction toward zero, so 2.9 gives 2 and -2.9 gives
// -2; with a 32-bit int, 5000000000 is out of range in either form and gives the default.
int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) const
{
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto* i = std::get_if<int64_t>(&it->second)) {
        // A number written by hand, or by a build with wider ints, must not wrap into a
        // plausible-looking wrong one.
        if (*i >= std::numeric_limits<int>::min() && *i <= std::numeric_limits<int>::max()) return static_cast<int>(*i);
        return defaultValue;
    }
    if (auto* d = std::get_if<double>(&it->second)) {
        // A real outside int's range would make the cast undefined.
        if (std::isfinite(*d) && *d >= std::numeric_limits<int>::min() && *d <= std::numeric_limits<int>::max())
            return static_cast<int>(*d);
    }
    return defaultValue;
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) const
{
    return static_cast<float>(getDoubleForKey(key, defaultValue));
}

// Integers are accepted too, since a whole number written by hand as 5 loads as an integer.
double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) const
{
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto* d = std::get_if<double>(&it->second)) return *d;
    if (auto* i = std::get_if<int64_t>(&it->second)) return static_cast<double>(*i);
    return defaultValue;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) const
{
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return defaultValue;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) { values_[key] = value; }
void UserDefault::setIntegerForKey(const std::string& key, int value) { values_[key] = int64_t{value}; }
void UserDefault::setFloatForKey(const std::string& key, float value) { values_[key] = double{value}; }
void UserDefault::setDoubleForKey(const std::string& key, double value) { values_[key] = value; }
void UserDefault::setStringForKey(const std::string& key, const std::string& value) { values_[key] = value; }
void UserDefault::deleteValueForKey(const std::string& key) { values_.erase(key); }

// Returns true once the new file has taken the old one's place; on false the store's file is as it
// was before.
bool UserDefault::flush()
{
    if (keepOffFile_) {
        log("UserDefault: not written over %s, which could not be read", filePath_.c_str());
        return false;
    }
    JsonPtr root(json_object());
    for (const auto& [key, value] : values_) json_object_setn_new(root.get(), key.data(), key.size(), toJson(value));
    std::unique_ptr<char, decltype(&std::free)> text(json_dumps(root.get(), JSON_INDENT(1) | JSON_SORT_KEYS), &std::free);
    if (!text) {
        log("UserDefault: cannot encode %s", filePath_.c_str());
        return false;
    }

    // Write a sibling file, make it durable, then swap it in: a reader sees either the old
    // store or the new one, never a half-written file.
    std::string tempPath = filePath_ + ".tmp";
    int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        log("UserDefault: cannot write %s", tempPath.c_str());
        return false;
    }
    std::string_view content(text.get());
    // The data must reach the disk before the rename; otherwise a power cut could leave the new
    // name on an empty file.
    bool written = writeWhole(fd, content.data(), content.size()) && ::fsync(fd) == 0;
    // close() stands first so that the descriptor is closed even when writing failed.
    written = ::close(fd) == 0 && written;
    if (!written || std::rename(tempPath.c_str(), filePath_.c_str()) != 0) {
        log("UserDefault: cannot replace %s", filePath_.c_str());
        std::remove(tempPath.c_str());
        return false;
    }
    // The rename is a change to the folder, so the folder is synced as well. Failing here does not
    // fail the flush, as the new file is already in place.
    int dirFd = ::open(directoryOf(filePath_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

} // namespace engine
