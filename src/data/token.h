#pragma once
// The checksum trailer ("token") that guards every saved file and every socket frame.
// Writer and reader must agree on every constant here, so this is the one place that holds them.
#include <cstdint>

namespace base::token {

// The position term keeps two files with the same bytes in a different order apart.
constexpr int kPositionModulus = 13;
// The running sum is pulled back by kStep whenever it leaves [-kWindow, kWindow].
constexpr int kWindow = 1000003;
constexpr int kStep = 777781;

// Each kind of file has its own seed, so that one kind cannot be passed off as another.
constexpr int kLevelFileSeed = 20141225;
// Socket frames and the player's data fingerprint use seed 0.
constexpr int kSocketSeed = 0;

// The token of count bytes, starting from seed.
int32_t checksum(const unsigned char* bytes, int count, int32_t seed);

} // namespace base::token
