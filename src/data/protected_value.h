#pragma once
// Holders for values a player might try to find and change with a memory editor (coins, lives,
// times, progress, the user name). The value lives only XOR-masked by a key drawn anew on every
// write; a key that would leave the plain bytes visible in the holder is drawn again.
#include <cstdint>
#include <cstring>
#include <string>

namespace protected_detail {
// Process-local key source. Deliberately not the game's random generator, whose sequence must
// stay the same from launch to launch.
uint32_t nextMaskKey();
bool containsBytes(const void* haystack, size_t haystackSize, const void* needle, size_t needleSize);
} // namespace protected_detail

template <class T>
class ProtectedNumber {
    static_assert(sizeof(T) == sizeof(uint32_t), "holders mask one 32-bit word");

public:
    ProtectedNumber() { setValue(T{}); }
    ProtectedNumber& operator=(const T& v) { setValue(v); return *this; }

    void setValue(const T& v)
    {
        uint32_t plain;
        std::memcpy(&plain, &v, sizeof plain);
        do {
            key_ = protected_detail::nextMaskKey();
            masked_ = plain ^ key_;
        } while (plain != 0 && protected_detail::containsBytes(this, sizeof *this, &plain, sizeof plain));
    }

    T getValue() const
    {
        uint32_t plain = masked_ ^ key_;
        T v;
        std::memcpy(&v, &plain, sizeof v);
        return v;
    }

    bool operator==(const T& v) const { return getValue() == v; }
    bool operator!=(const T& v) const { return getValue() != v; }
    bool operator>(const T& v) const { return getValue() > v; }
    bool operator<(const T& v) const { return getValue() < v; }
    bool operator>=(const T& v) const { return getValue() >= v; }
    bool operator<=(const T& v) const { return getValue() <= v; }
    ProtectedNumber& operator+=(const T& v) { setValue(static_cast<T>(getValue() + v)); return *this; }
    ProtectedNumber& operator-=(const T& v) { setValue(static_cast<T>(getValue() - v)); return *this; }
    ProtectedNumber& operator++() { return *this += T(1); }
    ProtectedNumber& operator--() { return *this -= T(1); }
    void operator++(int) { ++*this; }
    void operator--(int) { --*this; }

private:
    uint32_t key_ = 0;
    uint32_t masked_ = 0;
};

using ProtectedInt = ProtectedNumber<int32_t>;
// A long is 32 bits on the phones the game first shipped on; saves and messages rely on that.
using ProtectedLong = ProtectedNumber<int32_t>;
using ProtectedFloat = ProtectedNumber<float>;

class ProtectedString {
public:
    ProtectedString() = default;
    ProtectedString(const ProtectedString& other);
    ProtectedString& operator=(const ProtectedString& other);
    ProtectedString& operator=(const std::string& v) { setValue(v); return *this; }
    ~ProtectedString();

    void setValue(const std::string& v);
    // Owned by the holder; valid until the next call on it.
    const std::string& getString() const;
    const char* c_str() const { return getString().c_str(); }
    size_t length() const;
    int compare(const std::string& other) const;

    // The holder's own bytes, for checking that no plain copy is kept.
    const std::string& maskedBytes() const { return masked_; }

private:
    void forgetPlain() const;

    uint32_t key_ = 0;
    std::string masked_;
    mutable std::string plain_;
};
