#pragma once
// The texts of one language, read from a GNU gettext ".po" file: for each text as the game writes
// it (the entry's msgid), the text the player reads instead (its msgstr). Entries marked fuzzy or
// left untranslated are not taken, so the game's own text shows until a translator confirms one.
#include <string>
#include <unordered_map>

namespace engine {

class MessageCatalogue {
public:
    // A missing or unreadable file gives an empty catalogue, and says why in the log.
    static MessageCatalogue loadPoFile(const std::string& path);

    // The translation of text, or text itself when the catalogue has none.
    std::string translate(const std::string& text) const;
    bool contains(const std::string& text) const { return messages_.count(text) > 0; }
    size_t size() const { return messages_.size(); }
    const std::unordered_map<std::string, std::string>& messages() const { return messages_; }

private:
    std::unordered_map<std::string, std::string> messages_;
};

} // namespace engine
