#include "data/token.h"

namespace base::token {

int32_t checksum(const unsigned char* bytes, int count, int32_t seed)
{
    // Kept wider than 32 bits so a seed near the int limits cannot overflow before the pull-back;
    // kStep is larger than one byte's contribution, so the result always fits back into 32 bits.
    int64_t sum = seed;
    for (int i = 0; i < count; ++i) {
        sum += static_cast<int8_t>(bytes[i]) + i % kPositionModulus;
        if (sum > kWindow)
            sum -= kStep;
        else if (sum < -kWindow)
            sum += kStep;
    }
    return static_cast<int32_t>(sum);
}

} // namespace base::token
