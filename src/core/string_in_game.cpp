/*
 * Looks texts up in the current language's catalogue and keeps two sets beside it: what already
 * counts as translated, and what was found missing. setLanguage rebuilds the first set from the
 * catalogue, format adds its results, and translate checks it before noting a text as missing.
 */
#include "core/string_in_game.h"

#include <cstdarg>
#include <cstdio>

#include "engine/io/file_utils.h"

namespace {

// Texts without a letter (numbers, times, signs) read the same in every language.
bool hasLetters(const std::string& text)
{
    // Bytes from 0x80 up, as in UTF-8 "giờ", count as letters; "05:03" has none. Unsigned, because
    // isalpha is undefined for negative values.
    for (unsigned char c : text)
        if (std::isalpha(c) || c >= 0x80) return true;
    return false;
}

} // namespace

StringInGame* StringInGame::sharedStringInGame()
{
    static StringInGame* instance = new StringInGame();
    return instance;
}

const char* StringInGame::languageCode(int32_t language) { return language == kVietnamese ? "vi" : "en"; }

int32_t StringInGame::languageOfCode(const std::string& code) { return code == "vi" ? kVietnamese : kEnglish; }

void StringInGame::setLanguage(int32_t language)
{
    language_ = language == kVietnamese ? kVietnamese : kEnglish;
    const std::string file = std::string("locale/") + languageCode(language_) + ".po";
    catalogue_ = engine::MessageCatalogue::loadPoFile(engine::FileUtils::getInstance().fullPathForFilename(file));
    // Drops the former language's texts, filled-in formats included, so they count as untranslated
    // again.
    translations_.clear();
    for (const auto& [key, text] : catalogue_.messages()) translations_.insert(text);
    missing_.clear();
}

bool StringInGame::isTranslated(const std::string& text) const
{
    return !hasLetters(text) || translations_.count(text) > 0;
}

std::string StringInGame::translate(const std::string& text)
{
    // Keys go first: a text that is both key and translation is translated again.
    if (catalogue_.contains(text)) return catalogue_.translate(text);
    // Screens hand on texts they translated already (a filled-in format, a name).
    if (!isTranslated(text)) missing_.insert(text);
    return text;
}

std::string StringInGame::format(const char* text, ...)
{
    const std::string pattern = translate(text);
    char buffer[512];
    va_list args;
    va_start(args, text);
    // The compiler checks the arguments against the key only, so the catalogue's pattern must keep
    // the same conversions in the same order.
    std::vsnprintf(buffer, sizeof buffer, pattern.c_str(), args);
    va_end(args);
    // Lets a later translate call pass the filled-in text through without noting it as missing.
    translations_.insert(buffer);
    return buffer;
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
