#pragma once
// The game's words in the language the player chose. The game writes its texts in its own words,
// which stay the keys (saves and peers carry some of them); what the player reads comes from the
// language's message catalogue, "locale/<code>.po" among the assets.
#include <cstdint>
#include <set>
#include <string>

#include "engine/text/message_catalogue.h"

enum class TimeUnit { Second, Minute, Hour, Day, Week, Month };

class StringInGame {
public:
    static constexpr int32_t kEnglish = 1;
    static constexpr int32_t kVietnamese = 0;
    // The user-default entry that remembers the player's language ("en", "vi").
    static constexpr const char* kLanguageKey = "language";

    static StringInGame* sharedStringInGame();

    int32_t getLanguage() const { return language_; }
    // Loads that language's catalogue.
    void setLanguage(int32_t language);
    // "en" or "vi": the catalogue's name and what the user defaults keep.
    static const char* languageCode(int32_t language);
    static int32_t languageOfCode(const std::string& code);

    // What the player reads for the game's text. A text the catalogue lacks shows as it is and
    // is remembered, so a test can tell which texts a language still misses.
    std::string translate(const std::string& text);
    // The translated format filled in like printf; the result counts as translated.
    std::string format(const char* text, ...) __attribute__((format(printf, 2, 3)));
    const std::set<std::string>& missingTexts() const { return missing_; }
    void forgetMissingTexts() { missing_.clear(); }

    // The unit word the time texts append directly to their number ("5m", "2w").
    const char* getTimeUnit(TimeUnit unit) const;

private:
    StringInGame() = default;
    bool isTranslated(const std::string& text) const;

    int32_t language_ = kEnglish;
    engine::MessageCatalogue catalogue_;
    std::set<std::string> translations_;
    std::set<std::string> missing_;
};

// The player's reading of one of the game's texts.
inline std::string tr(const std::string& text) { return StringInGame::sharedStringInGame()->translate(text); }
