/*
 * Packs values into one byte array and reads them back in writing order. Appends go in at length_
 * and reads start at readPosition_, so an object can be written and then read without a rewind.
 * Numbers pass through writeBigEndian and readBigEndian, which choose the straight or the reversed
 * copy for the host; strings are a count followed by raw bytes. No type marks are stored, so
 * readers must ask for the same types in the same order as the writers.
 */
#include "data/data.h"

#include <bit>
#include <cstring>

#include "data/token.h"
#include "engine/log.h"

namespace base {
namespace {

constexpr bool kLittleEndianHost = std::endian::native == std::endian::little;

} // namespace

Data::Data() : Data(kDefaultCapacity) {}

Data::Data(int capacity) { resetToEmpty(capacity > 0 ? capacity : 0); }

Data::Data(const void* bytes, int count)
{
    resetToEmpty(count > 0 ? count : 0);
    writeBytes(bytes, count);
}

// Replacing the buffer invalidates pointers taken from getRaw, as growth in reserveForAppend also
// does.
void Data::resetToEmpty(int capacity)
{
    buffer_ = std::make_unique<unsigned char[]>(static_cast<size_t>(capacity));
    capacity_ = capacity;
    length_ = 0;
    readPosition_ = 0;
}

// Every overflowing append reallocates to the exact size: buffers are small and mostly written once.
void Data::reserveForAppend(int count)
{
    if (length_ + count <= capacity_) return;
    int needed = length_ + count;
    auto grown = std::make_unique<unsigned char[]>(static_cast<size_t>(needed));
    if (length_ > 0) std::memcpy(grown.get(), buffer_.get(), static_cast<size_t>(length_));
    buffer_ = std::move(grown);
    capacity_ = needed;
}

int Data::writeBytes(const void* source, int count)
{
    if (count <= 0) return length_;
    // source must not point into this object's own buffer, because growing frees the old array
    // before the copy below reads from it.
    reserveForAppend(count);
    std::memcpy(buffer_.get() + length_, source, static_cast<size_t>(count));
    length_ += count;
    return length_;
}

int Data::writeBytesR(const void* source, int count)
{
    if (count <= 0) return length_;
    reserveForAppend(count);
    const auto* bytes = static_cast<const unsigned char*>(source);
    for (int i = 0; i < count; ++i) buffer_[static_cast<size_t>(length_ + i)] = bytes[count - 1 - i];
    length_ += count;
    return length_;
}

int Data::readBytes(void* destination, int count)
{
    if (count < 0) return 0;
    if (count > getSize()) {
        readPosition_ = length_;
        return 0;
    }
    if (count > 0) std::memcpy(destination, buffer_.get() + readPosition_, static_cast<size_t>(count));
    readPosition_ += count;
    return count;
}

int Data::readBytesR(void* destination, int count)
{
    if (count < 0 || count > getSize()) return 0;
    auto* bytes = static_cast<unsigned char*>(destination);
    for (int i = 0; i < count; ++i) bytes[i] = buffer_[static_cast<size_t>(readPosition_ + count - 1 - i)];
    readPosition_ += count;
    return count;
}

int Data::getData(std::vector<unsigned char>& destination) const
{
    destination.assign(buffer_.get(), buffer_.get() + length_);
    return length_;
}

namespace {

// Numbers travel most significant byte first whatever the host's byte order.
template <class T>
int writeBigEndian(Data& data, const T& value)
{
    // The int 300 lies in little-endian memory as 2C 01 00 00 and goes out reversed as 00 00 01
    // 2C. Floats and doubles travel the same way, as their raw bits.
    return kLittleEndianHost ? data.writeBytesR(&value, sizeof(T)) : data.writeBytes(&value, sizeof(T));
}

template <class T>
T readBigEndian(Data& data)
{
    T value{};
    // Checked before the branch because on a short read readBytes moves the position to the end
    // and readBytesR does not; this way both kinds of host leave it alone.
    if (data.getSize() < static_cast<int>(sizeof(T))) return value;
    if (kLittleEndianHost)
        data.readBytesR(&value, sizeof(T));
    else
        data.readBytes(&value, sizeof(T));
    return value;
}

} // namespace

void Data::writeByte(const unsigned char& value) { writeBytes(&value, 1); }

void Data::writeBool(const bool& value)
{
    unsigned char byte = value ? 1 : 0;
    writeBytes(&byte, 1);
}

// The number writers return the new total length, whereas writeUTF and writeLargeData on success
// return the bytes they added.
int Data::writeShort(const short& value) { return writeBigEndian(*this, value); }
int Data::writeInt32(const int& value) { return writeBigEndian(*this, static_cast<int32_t>(value)); }
int Data::writeLong64(const long long& value) { return writeBigEndian(*this, static_cast<int64_t>(value)); }
int Data::writeFloat(const float& value) { return writeBigEndian(*this, value); }
int Data::writeDouble(const double& value) { return writeBigEndian(*this, value); }

// Null is stored like an empty string, as a zero count of two bytes.
int Data::writeUTF(const char* text) { return writeUTF(std::string(text ? text : "")); }

int Data::writeUTF(const std::string& text)
{
    // Cutting would store something the writer never meant; writing nothing lets it notice.
    if (text.size() > static_cast<size_t>(kMaxUTFLength)) {
        engine::log("writeUTF: %zu bytes refused, more than the %d a string can hold", text.size(), kMaxUTFLength);
        return -1;
    }
    int count = static_cast<int>(text.size());
    writeShort(static_cast<short>(count));
    writeBytes(text.data(), count);
    return count + 2;
}

int Data::writeLargeData(const char* bytes, int count)
{
    // Null bytes or a negative count still write a zero prefix, so the reader gets an empty string
    // and stays aligned with the fields that follow.
    if (count < 0 || !bytes) count = 0;
    writeInt32(count);
    writeBytes(bytes, count);
    return count + 4;
}

unsigned char Data::readByte() { return readBigEndian<unsigned char>(*this); }
bool Data::readBool() { return readByte() != 0; }
short Data::readShort() { return readBigEndian<int16_t>(*this); }
int Data::readInt32() { return readBigEndian<int32_t>(*this); }
long long Data::readLong64() { return readBigEndian<int64_t>(*this); }
float Data::readFloat() { return readBigEndian<float>(*this); }
double Data::readDouble() { return readBigEndian<double>(*this); }

int Data::readInt32(int index) const
{
    // Subtracting from length_ avoids the overflow index + 4 could have; with fewer than 4 bytes
    // stored the right side is negative, so no index passes.
    if (index < 0 || index > length_ - 4) return 0;
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | buffer_[static_cast<size_t>(index + i)];
    return static_cast<int32_t>(value);
}

// The count comes from the buffer itself, so it is trusted only as far as the bytes that remain.
std::string Data::readCountedBytes(int64_t count)
{
    if (count == 0) return {};
    // A bad count gives up the remaining bytes, so later number reads yield 0 instead of values
    // taken from misplaced bytes.
    if (count < 0 || count > getSize()) {
        readPosition_ = length_;
        return {};
    }
    std::string bytes(reinterpret_cast<const char*>(buffer_.get() + readPosition_), static_cast<size_t>(count));
    readPosition_ += static_cast<int>(count);
    return bytes;
}

// With fewer than two bytes left the prefix itself reads as 0, so the result is "" and the
// position stays; readLargeData does the same below four bytes.
std::string Data::readUTF() { return readCountedBytes(readShort()); }
std::string Data::readLargeData() { return readCountedBytes(readInt32()); }

int Data::getsum(int seed) const { return token::checksum(buffer_.get(), length_, seed); }

} // namespace base
