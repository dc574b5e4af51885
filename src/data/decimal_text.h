#pragma once
// Reading 64-bit numbers back from the decimal text the dictionary stores them as. Saves and
// the server both read it, so the rule lives beside the dictionary rather than in the game.
#include <cstdint>
#include <string>

namespace base {

// Optional '-', then every following character taken as a digit: meant for digit-only texts.
// Wraps instead of failing, as the saves have always been read.
int64_t parseDecimal64(const std::string& text);

} // namespace base
