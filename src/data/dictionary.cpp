#include "data/dictionary.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "data/data.h"
#include "data/decimal_text.h"
#include "engine/log.h"

namespace base {
namespace {

std::string decimal(int64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%" PRId64, value);
    return text;
}

// Reads count entries with readEntry. The count comes from the buffer, so it is trusted only
// while reading makes progress: once an entry consumes no byte, every later one would read the
// same failed values from the same place (the empty key, 0 or ""), so the first stands for all.
template <class ReadEntry>
void readEntries(const Data& data, int32_t count, ReadEntry readEntry)
{
    for (int32_t i = 0; i < count; ++i) {
        int before = data.getReadPosition();
        readEntry();
        if (data.getReadPosition() == before) return;
    }
}

} // namespace

void Dictionary::resetData()
{
    integers_.clear();
    longs_.clear();
    strings_.clear();
}

void Dictionary::setIntegerForKey(const char* key, const int& value) { integers_[key] = value; }

void Dictionary::setLongForKey(const char* key, const int32_t& value) { longs_[key] = value; }

bool Dictionary::setStringForKey(const char* key, const std::string& value)
{
    // The save frames every string with a 16-bit length: a longer one could only be cut, and a
    // cut progress string reads back as something else.
    if (value.size() > static_cast<size_t>(Data::kMaxUTFLength) ||
        std::strlen(key) > static_cast<size_t>(Data::kMaxUTFLength)) {
        engine::log("setStringForKey[%s]: %zu bytes refused, more than the %d a save can hold", key, value.size(),
                    Data::kMaxUTFLength);
        return false;
    }
    strings_[key] = value;
    return true;
}

int Dictionary::getIntegerForKey(const char* key, const int& defaultValue) const
{
    auto found = integers_.find(key);
    return found == integers_.end() ? defaultValue : found->second.getValue();
}

int32_t Dictionary::getLongForKey(const char* key, const int32_t& defaultValue) const
{
    auto found = longs_.find(key);
    return found == longs_.end() ? defaultValue : found->second.getValue();
}

std::string Dictionary::getStringForKey(const char* key, const std::string& defaultValue) const
{
    auto found = strings_.find(key);
    return found == strings_.end() ? defaultValue : found->second;
}

void Dictionary::setLongLongForKey(const char* key, const int64_t& value) { setStringForKey(key, decimal(value)); }

int64_t Dictionary::getLongLongForKey(const char* key, const int64_t& defaultValue) const
{
    return parseDecimal64(getStringForKey(key, decimal(defaultValue)));
}

void Dictionary::saveToData(Data* data) const
{
    data->writeInt32(kFormatVersion);
    data->writeInt32(static_cast<int>(integers_.size()));
    for (const auto& [key, value] : integers_) {
        data->writeUTF(key);
        data->writeInt32(value.getValue());
    }
    engine::log("data_int.size() = %d", static_cast<int>(integers_.size()));
    data->writeInt32(static_cast<int>(longs_.size()));
    for (const auto& [key, value] : longs_) {
        data->writeUTF(key);
        data->writeLong64(static_cast<long long>(value.getValue()));
    }
    engine::log("data_long.size() = %d", static_cast<int>(longs_.size()));
    data->writeInt32(static_cast<int>(strings_.size()));
    for (const auto& [key, value] : strings_) {
        data->writeUTF(key);
        data->writeUTF(value);
    }
    engine::log("data_str.size() = %d", static_cast<int>(strings_.size()));
}

bool Dictionary::loadFromData(Data* data)
{
    resetData();
    if (!data || data->getSize() == 0) return false;
    if (data->readInt32() != kFormatVersion) return false;
    engine::log("BeginLoad");

    int32_t count = data->readInt32();
    readEntries(
        *data, count,
        [&] {
            std::string key = data->readUTF();
            setIntegerForKey(key.c_str(), data->readInt32());
        });
    engine::log("data_int.size() = %d", count);

    count = data->readInt32();
    readEntries(
        *data, count,
        [&] {
            std::string key = data->readUTF();
            // Only the low 32 bits are kept: a long is 32 bits wide in the game.
            setLongForKey(key.c_str(), static_cast<int32_t>(static_cast<uint64_t>(data->readLong64())));
        });
    engine::log("data_long.size() = %d", count);

    count = data->readInt32();
    readEntries(
        *data, count,
        [&] {
            std::string key = data->readUTF();
            std::string value = data->readUTF();
            setStringForKey(key.c_str(), value.substr(0, value.find('\0')));
        });
    engine::log("data_str.size() = %d", count);
    return true;
}

} // namespace base
