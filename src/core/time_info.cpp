/*
 * Splits a count of seconds into days, hours, minutes and seconds and builds texts from those
 * parts. Both text builders read the fields setSecondFull left behind, so it has to run first for
 * a text to show the new time.
 */
#include "core/time_info.h"

#include <cstdio>

#include "core/string_in_game.h"

namespace {

constexpr int32_t kSecondsPerDay = 86400;
constexpr int32_t kSecondsPerHour = 3600;
constexpr int32_t kSecondsPerMinute = 60;

// Takes whole units out of total only when more than one unit remains.
int32_t takeUnits(int32_t& total, int32_t unitSeconds)
{
    if (total <= unitSeconds) return 0;
    int32_t units = total / unitSeconds;
    total -= units * unitSeconds;
    return units;
}

std::string withUnit(long value, TimeUnit unit)
{
    char text[32];
    std::snprintf(text, sizeof text, "%ld%s", value, StringInGame::sharedStringInGame()->getTimeUnit(unit));
    return text;
}

} // namespace

void TimeInfo::setSecondFull(int32_t totalSeconds)
{
    // Largest unit first, since each call leaves its remainder in totalSeconds: 90000 gives 1 day
    // and leaves 3600, which is not above one hour, so hours stay 0 and minutes become 60.
    days_ = takeUnits(totalSeconds, kSecondsPerDay);
    hours_ = takeUnits(totalSeconds, kSecondsPerHour);
    minutes_ = takeUnits(totalSeconds, kSecondsPerMinute);
    seconds_ = static_cast<float>(totalSeconds);
}

int32_t TimeInfo::wholeSeconds() const { return static_cast<int32_t>(seconds_.getValue() + 0.5f); }

std::string TimeInfo::getString2() const
{
    long minutes = minutes_.getValue() + 60L * (hours_.getValue() + 24L * days_.getValue());
    int32_t seconds = wholeSeconds();
    char text[48];
    // The tens part may have several digits itself: 125 minutes print as 12 and 5, 5 minutes as 0
    // and 5.
    std::snprintf(text, sizeof text, "%ld%ld:%d%d", minutes / 10, minutes % 10, seconds / 10, seconds % 10);
    return text;
}

std::string TimeInfo::getString5() const
{
    int32_t days = days_.getValue();
    if (days <= 0) {
        if (hours_.getValue() > 0) return withUnit(hours_.getValue(), TimeUnit::Hour);
        if (minutes_.getValue() <= 0) return withUnit(wholeSeconds(), TimeUnit::Second);
        return withUnit(minutes_.getValue(), TimeUnit::Minute);
    }
    // Seven days still read "7d"; 8 to 28 days give 1 to 4 weeks, and 29 days is the first month.
    if (days < 29) return days < 8 ? withUnit(days, TimeUnit::Day) : withUnit(days / 7, TimeUnit::Week);
    return withUnit(days / 28, TimeUnit::Month);
}
