#pragma once
// The game's words that follow the language flag: for now only the time units of the time texts.
#include <cstdint>

enum class TimeUnit { Second, Minute, Hour, Day, Week, Month };

class StringInGame {
public:
    static constexpr int32_t kEnglish = 1;
    static constexpr int32_t kVietnamese = 0;

    static StringInGame* sharedStringInGame();

    int32_t getLanguage() const { return language_; }
    void setLanguage(int32_t language) { language_ = language; }
    // The unit word the time texts append directly to their number ("5m", "2w").
    const char* getTimeUnit(TimeUnit unit) const;

private:
    StringInGame() = default;
    int32_t language_ = kEnglish;
};
