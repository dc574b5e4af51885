/*
 * Turns decimal text into a signed 64-bit number by accumulating in unsigned arithmetic, where
 * overflow wraps; empty text gives 0.
 */
#include "data/decimal_text.h"

namespace base {

int64_t parseDecimal64(const std::string& text)
{
    bool negative = !text.empty() && text[0] == '-';
    uint64_t value = 0;
    for (size_t i = negative ? 1 : 0; i < text.size(); ++i)
        value = value * 10 + static_cast<uint64_t>(static_cast<int64_t>(text[i] - '0'));
    return static_cast<int64_t>(negative ? 0u - value : value);
}

} // namespace base
