#pragma once
// Turns a count of seconds into the texts the screens show: "05:03" on the play clock and the
// result screen, "3d" or "2w" where only the largest unit matters.
#include <cstdint>
#include <string>

#include "data/protected_value.h"

class TimeInfo {
public:
    TimeInfo() = default;
    virtual ~TimeInfo() = default;

    // Each unit is taken only when more than one whole unit remains, so exactly one unit stays
    // in the smaller one: 60 s stay 60 s, 3600 s become 60 min, 86400 s become 24 h.
    void setSecondFull(int32_t totalSeconds);

    // Minutes (never folded into hours) and seconds, two digits each at least: "125:07", "05:03".
    std::string getString2() const;
    // The largest meaningful unit only, e.g. "45s", "24h", "1w", "1mo".
    std::string getString5() const;

    int32_t getDays() const { return days_.getValue(); }
    int32_t getHours() const { return hours_.getValue(); }
    int32_t getMinutes() const { return minutes_.getValue(); }
    float getSeconds() const { return seconds_.getValue(); }

private:
    int32_t wholeSeconds() const;

    ProtectedInt days_;
    ProtectedInt hours_;
    ProtectedInt minutes_;
    ProtectedFloat seconds_;
};
