// The protected holders: they act like plain values and keep no plain copy in memory.
#include <gtest/gtest.h>

#include <cstring>

#include "data/protected_value.h"

namespace {

// Scans the bytes of the object itself, not memory it may point to. T must have the width of the
// plain value, since sizeof value bytes are searched for; the tests pass int32_t and float.
template <class Holder, class T>
bool storageHolds(const Holder& h, T value)
{
    return protected_detail::containsBytes(&h, sizeof h, &value, sizeof value);
}

TEST(ProtectedNumber, BehavesLikeThePlainValue)
{
    ProtectedInt coins;
    EXPECT_EQ(coins.getValue(), 0);
    coins = 7;
    coins += 5;
    EXPECT_EQ(coins.getValue(), 12);
    EXPECT_TRUE(coins > 11);
    EXPECT_TRUE(coins == 12);
    EXPECT_TRUE(coins <= 12);
    EXPECT_FALSE(coins != 12);
    // The steps up and down cancel out: 12, 13, 12, then minus 20 gives -8. This also covers
    // crossing zero.
    coins++;
    --coins;
    coins -= 20;
    EXPECT_EQ(coins.getValue(), -8);

    ProtectedFloat time;
    // 1.25, 0.5 and 1.75 are exact in binary, so rounding plays no part.
    time.setValue(1.25f);
    time += 0.5f;
    EXPECT_FLOAT_EQ(time.getValue(), 1.75f);

    ProtectedLong copy;
    ProtectedLong original;
    original = 123456;
    copy = original;
    EXPECT_EQ(copy.getValue(), 123456);
}

TEST(ProtectedNumber, KeepsNoPlainCopyOfTheValue)
{
    // The list includes patterns with repeated bytes, such as 0x01010101 and -1, next to ordinary
    // numbers. Fifty rounds write the same value again, and each write is checked before the value
    // is read back.
    for (int32_t value : {1, 7, 255, 0x01010101, -1, 123456789}) {
        ProtectedInt h;
        for (int round = 0; round < 50; ++round) {
            h = value;
            ASSERT_FALSE(storageHolds(h, value)) << value;
            ASSERT_EQ(h.getValue(), value);
        }
    }
    ProtectedFloat f;
    f = 3.5f;
    EXPECT_FALSE(storageHolds(f, 3.5f));
}

TEST(ProtectedString, ComparesAndMeasuresLikeAString)
{
    ProtectedString s;
    EXPECT_EQ(s.length(), 0u);
    // Assigning an empty string must behave like the untouched holder above.
    s = std::string();
    EXPECT_EQ(s.compare(""), 0);
    s = "abc";
    EXPECT_LT(s.compare("abd"), 0);
    EXPECT_GT(s.compare("abb"), 0);
    EXPECT_EQ(s.compare("abc"), 0);
    EXPECT_EQ(s.length(), 3u);
    EXPECT_EQ(s.getString(), "abc");
    EXPECT_STREQ(s.c_str(), "abc");

    ProtectedString copy = s;
    EXPECT_EQ(copy.getString(), "abc");
}

TEST(ProtectedString, KeepsNoPlainCopyBetweenCalls)
{
    const std::string name = "norrik_the_brave";
    ProtectedString s;
    for (int round = 0; round < 50; ++round) {
        s = name;
        // The text may lie outside the object, where a scan of sizeof s bytes cannot see it, so
        // the masked bytes are searched as well. Both searches come before getString(), which
        // hands out a plain copy.
        const std::string& masked = s.maskedBytes();
        ASSERT_EQ(masked.find(name), std::string::npos);
        ASSERT_FALSE(protected_detail::containsBytes(&s, sizeof s, name.data(), 2) &&
                     protected_detail::containsBytes(&s, sizeof s, name.data(), name.size()));
        ASSERT_EQ(s.getString(), name);
        s.length(); // the handed-out copy is wiped by the next call
    }
}

} // namespace
