/*
 * Picks the short unit word for a time text from the shared object's language flag: kEnglish gives
 * the English words, and a flag with some other value gives the Vietnamese ones.
 */
#include "core/string_in_game.h"

StringInGame* StringInGame::sharedStringInGame()
{
    static StringInGame* instance = new StringInGame();
    return instance;
}

const char* StringInGame::getTimeUnit(TimeUnit unit) const
{
    bool english = language_ == kEnglish;
    switch (unit) {
    case TimeUnit::Second: return english ? "s" : "giây";
    case TimeUnit::Minute: return english ? "m" : "phút";
    case TimeUnit::Hour: return english ? "h" : "giờ";
    case TimeUnit::Day: return english ? "d" : "ngày";
    case TimeUnit::Week: return english ? "w" : "tuần";
    case TimeUnit::Month: return english ? "mo" : "tháng";
    }
    return "";
}
