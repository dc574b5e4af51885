#pragma once
// A small persistent key/value store for settings and remembered entries. Values live in memory
// and reach the disk only on flush(), as one JSON object in "UserDefault.json" of the writable
// directory; the file is replaced atomically so that a crash mid-write keeps the previous one.
// A file that exists but cannot be read (damaged, over its cap) is renamed aside, as
// "UserDefault.json.unreadable" (then ".2" and on), and the store starts empty; when it cannot be
// moved, the store never writes over it. Either way the game can ask what happened and say so.
#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace engine {

class UserDefault {
public:
    // The store of the writable directory, loaded on first use.
    static UserDefault& getInstance();

    // A store kept in the given file; reads it at once when it exists.
    explicit UserDefault(std::string filePath);

    // A getter returns the default when the key is missing or holds a value of another kind;
    // integers and reals read as each other.
    bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f) const;
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0) const;
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = {}) const;

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);
    void deleteValueForKey(const std::string& key);

    // Writes the store to its file; false (and one log line) when the file could not be replaced.
    bool flush();
    const std::string& getFilePath() const { return filePath_; }

    static constexpr const char* kUnreadableSuffix = ".unreadable";
    // The path an unreadable file was moved to; empty when the file read well or was missing.
    const std::string& getUnreadableCopyPath() const { return unreadableCopyPath_; }
    // Set when an unreadable file could not be moved aside: flush refuses to write over it.
    bool isKeptOffFile() const { return keepOffFile_; }

private:
    using Value = std::variant<bool, int64_t, double, std::string>;
    void load();
    void keepUnreadableFileAside(const char* why);

    std::string filePath_;
    std::string unreadableCopyPath_;
    bool keepOffFile_ = false;
    std::map<std::string, Value> values_;
};

} // namespace engine
