/*
 * Keeps numbers and strings XOR-masked in memory under keys from one shared generator.
 * ProtectedString stores the key and the masked bytes, and unmasks into plain_ only when getString
 * is called. That copy lingers until a later call or the destructor wipes it through forgetPlain.
 */
#include "data/protected_value.h"

#include <algorithm>
#include <chrono>

namespace protected_detail {

uint32_t nextMaskKey()
{
    // The low bit is forced on because xorshift never leaves a state of zero, which would make
    // every key zero.
    static uint32_t state = static_cast<uint32_t>(
        std::chrono::steady_clock::now().time_since_epoch().count() | 1u);
    // xorshift32: cheap and allocation-free, which per-frame counters need.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

bool containsBytes(const void* haystack, size_t haystackSize, const void* needle, size_t needleSize)
{
    if (needleSize == 0 || needleSize > haystackSize) return false;
    const auto* h = static_cast<const unsigned char*>(haystack);
    for (size_t i = 0; i + needleSize <= haystackSize; ++i)
        if (std::memcmp(h + i, needle, needleSize) == 0) return true;
    return false;
}

} // namespace protected_detail

namespace {

// Byte i of the value is masked with byte i % 4 of a key stepped per 4-byte block, so that
// repeated characters do not repeat in the masked form.
unsigned char maskByte(uint32_t key, size_t i)
{
    // Byte 5, for example, lies in block 1 and takes bits 8 to 15 of that block's mixed key.
    uint32_t k = key + static_cast<uint32_t>(i / 4) * 0x9e3779b9u;
    k ^= k >> 15;
    k *= 0x2c1b3c6du;
    return static_cast<unsigned char>(k >> (8 * (i % 4)));
}

// XOR undoes itself, so the same call masks and unmasks, given the same key.
void applyMask(uint32_t key, const std::string& in, std::string& out)
{
    out.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i)
        out[i] = static_cast<char>(static_cast<unsigned char>(in[i]) ^ maskByte(key, i));
}

} // namespace

// The plain copy is left behind; only masked bytes and their key are taken over.
ProtectedString::ProtectedString(const ProtectedString& other) : key_(other.key_), masked_(other.masked_) {}

ProtectedString& ProtectedString::operator=(const ProtectedString& other)
{
    if (this != &other) {
        forgetPlain();
        key_ = other.key_;
        masked_ = other.masked_;
    }
    return *this;
}

ProtectedString::~ProtectedString() { forgetPlain(); }

void ProtectedString::forgetPlain() const
{
    // clear() alone would only reset the length and leave the characters in the buffer.
    std::fill(plain_.begin(), plain_.end(), '\0');
    plain_.clear();
}

void ProtectedString::setValue(const std::string& v)
{
    forgetPlain();
    // Texts shorter than two bytes keep the first key drawn; a single byte would often match by
    // chance.
    do {
        key_ = protected_detail::nextMaskKey();
        applyMask(key_, v, masked_);
    } while (v.size() >= 2 && (protected_detail::containsBytes(masked_.data(), masked_.size(), v.data(), v.size()) ||
                               protected_detail::containsBytes(&key_, sizeof key_, v.data(), v.size())));
}

const std::string& ProtectedString::getString() const
{
    applyMask(key_, masked_, plain_);
    return plain_;
}

size_t ProtectedString::length() const
{
    forgetPlain();
    return masked_.size();
}

int ProtectedString::compare(const std::string& other) const
{
    std::string plain;
    applyMask(key_, masked_, plain);
    // other may be the reference getString returned, so plain_ is wiped only after the comparison.
    int result = plain.compare(other);
    std::fill(plain.begin(), plain.end(), '\0');
    forgetPlain();
    return result;
}
