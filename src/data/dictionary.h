#pragma once
// The small typed key/value store behind every save: integers, longs and strings in three
// independent tables, serialised into a Data buffer in one fixed big-endian layout:
//   version (int32 = 1)
//   integer count, then (UTF key, int32) pairs in key order
//   long count, then (UTF key, int64 sign-extended) pairs in key order
//   string count, then (UTF key, UTF value) pairs in key order
// 64-bit values live as decimal text in the string table. Keys sort byte-wise.
#include <cstdint>
#include <map>
#include <string>

#include "data/protected_value.h"

namespace base {

class Data;

class Dictionary {
public:
    static constexpr int32_t kFormatVersion = 1;

    Dictionary() = default;

    void resetData();

    void setIntegerForKey(const char* key, const int& value);
    void setLongForKey(const char* key, const int32_t& value);
    // False (and logged, nothing stored) for a key or value longer than a save can frame.
    bool setStringForKey(const char* key, const std::string& value);
    int getIntegerForKey(const char* key, const int& defaultValue) const;
    int32_t getLongForKey(const char* key, const int32_t& defaultValue) const;
    std::string getStringForKey(const char* key, const std::string& defaultValue) const;

    void setLongLongForKey(const char* key, const int64_t& value);
    int64_t getLongLongForKey(const char* key, const int64_t& defaultValue) const;

    void saveToData(Data* data) const;
    // Replaces the content with what the buffer holds; a buffer of another version gives an
    // empty dictionary and false, so a caller can tell no dictionary from an empty one.
    bool loadFromData(Data* data);

    // As token files in the writable directory (dictionary_files.cpp, built with the game). False
    // when the file could not be written; reason as for Data::saveFile.
    bool saveFile(const std::string& fileName, const int& seed, std::string* reason = nullptr) const;
    void loadFile(const std::string& fileName, const int& seed);

    size_t getIntegerCount() const { return integers_.size(); }
    size_t getLongCount() const { return longs_.size(); }
    size_t getStringCount() const { return strings_.size(); }

private:
    std::map<std::string, ProtectedInt> integers_;
    std::map<std::string, ProtectedLong> longs_;
    std::map<std::string, std::string> strings_;
};

} // namespace base
