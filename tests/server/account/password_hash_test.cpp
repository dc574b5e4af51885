// Password hashes: the algorithm, salts, any bytes and broken stored hashes.
#include "account/password_hash.h"

#include <gtest/gtest.h>

namespace server {
namespace {

TEST(PasswordHash, TheServiceHashesWithArgon2idAtInteractiveCost) {
    const auto hash = hashPassword("mistletoe", PasswordCost::Interactive);
    ASSERT_TRUE(hash);
    EXPECT_EQ(hash->rfind("$argon2id$v=19$m=65536,t=2,p=1$", 0), 0u) << *hash;
    EXPECT_TRUE(passwordMatches(*hash, "mistletoe"));
    EXPECT_FALSE(passwordMatches(*hash, "Mistletoe"));
}

TEST(PasswordHash, EveryHashHasItsOwnSalt) {
    EXPECT_NE(hashPassword("mistletoe", PasswordCost::Minimum), hashPassword("mistletoe", PasswordCost::Minimum));
}

TEST(PasswordHash, PasswordsMayHoldAnyBytes) {
    const std::string password("mist\0letoe\xff", 11);
    const auto hash = hashPassword(password, PasswordCost::Minimum);
    ASSERT_TRUE(hash);
    EXPECT_TRUE(passwordMatches(*hash, password));
    EXPECT_FALSE(passwordMatches(*hash, "mist"));
}

TEST(PasswordHash, ABrokenStoredHashMatchesNothing) {
    for (const std::string& stored : {std::string(), std::string("plain"), std::string(500, '$')})
        EXPECT_FALSE(passwordMatches(stored, "plain"));
}

TEST(PasswordHash, TheDecoyMatchesNoGuess) {
    const std::string& decoy = decoyPasswordHash(PasswordCost::Minimum);
    EXPECT_EQ(decoy.rfind("$argon2id$", 0), 0u);
    for (const char* guess : {"", "password", "mistletoe"}) EXPECT_FALSE(passwordMatches(decoy, guess));
}

}  // namespace
}  // namespace server
