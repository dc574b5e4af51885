#pragma once
// Small services the whole game leans on: the clock, the random generator, splitting and parsing
// of the server's plain-text answers (key=value pairs joined by '&', rows split by '*'), number
// parsing and printing, a case-insensitive text hash, MD5, and pausing a whole node tree.
// The singleton also holds the shared scratch text that itoa/ltoa/format write into: a result is
// valid until the next formatting call, so copy it before formatting again. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Node;
}
class TimeInfo;

class Utilities {
public:
    static Utilities* shareUtilities();

    // --- clock --------------------------------------------------------------------------
    // Milliseconds since 1970-01-01 (despite the name), used for pings and the server clock.
    static int64_t getCurrentMicroseconds();
    // Seconds since 1970-01-01.
    static int32_t getCurrentSeconds();
    // Replaces the wall clock (milliseconds since 1970); an empty function restores it.
    static void setClock(std::function<int64_t()> millisecondsSinceEpoch);

    // --- random -------------------------------------------------------------------------
    // A non-negative 31-bit value; callers take it modulo their range.
    static int32_t random();

    // --- text splitting -----------------------------------------------------------------
    // Spelling kept: the parsers of the server's answers split text through it.
    static std::vector<std::string> meSplit(const std::string& text, char separator, bool keepEmpty);
    static std::vector<std::string> explodeStringToArr(const std::string& text, char separator);
    // key=value pairs; pieces without exactly one separator are ignored; the first key wins.
    static std::map<std::string, std::string> explodeStringToMap(const std::string& text, char itemSeparator,
                                                                 char keyValueSeparator);
    // One map per row, its pairs always split at '='; rows without a pair are skipped.
    static std::vector<std::map<std::string, std::string>> explodeStringToArrMap(const std::string& text,
                                                                                 char rowSeparator,
                                                                                 char itemSeparator,
                                                                                 char keyValueSeparator);

    // --- numbers ------------------------------------------------------------------------
    // Optional '-', then digits up to the first non-digit. No white space, no '+', no overflow check.
    static int32_t atoi(const std::string& text);
    static int32_t atol(const std::string& text);
    // Optional '-', then every following character taken as a digit: meant for digit-only texts.
    static int64_t atoll(const std::string& text);
    // Optional '-', integer digits, then '.' and fraction digits; stops at anything else.
    static float atof(const std::string& text);
    // The greatest integer not above x. Positions left of or below the map must land on
    // negative tiles, so this floors instead of rounding to nearest.
    static int32_t round(double x);

    // Format into the shared scratch text and return it.
    const char* itoa(int value);
    const char* ltoa(long value);
    const char* format(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // --- hashes -------------------------------------------------------------------------
    // 32 lower-case hex characters.
    static std::string md5(const std::string& text);
    // FNV-1 over the ASCII-upper-cased bytes, from the game's own starting value.
    static int32_t getHashCodeByString(const std::string& text);

    // --- node trees ---------------------------------------------------------------------
    // Children first, then the node itself.
    static void pauseAllInNode(engine::Node* node);
    static void resumeAllInNode(engine::Node* node);

    TimeInfo* getTimeHelper() { return timeHelper_.get(); }

private:
    Utilities();
    ~Utilities();

    std::string scratch_;
    std::unique_ptr<TimeInfo> timeHelper_;
};
