// The browser build reads the catalogues itself: GNU gettext's library of .po readers is not among
// the libraries built for it. It takes what the game's catalogues hold: comments and flags
// ("#, fuzzy"), obsolete entries ("#~"), msgctxt, msgid, msgid_plural, msgstr and msgstr[n], strings
// continued on the next lines, and the C escapes. A plural entry gives its first form, as
// po_message_msgstr does.
#include "engine/text/message_catalogue.h"

#include <optional>
#include <sstream>

#include "engine/io/file_utils.h"
#include "engine/log.h"

namespace engine {
namespace {

struct Entry {
    std::string id;
    std::string text;
    bool hasId = false;
    bool fuzzy = false;
    bool obsolete = false;
};

// The quoted string at the start of rest ("..."), unescaped; nothing when it is not one.
std::optional<std::string> quoted(const std::string& rest)
{
    size_t at = rest.find_first_not_of(" \t");
    if (at == std::string::npos || rest[at] != '"') return std::nullopt;
    std::string value;
    for (++at; at < rest.size(); ++at) {
        char c = rest[at];
        if (c == '"')
            return rest.find_first_not_of(" \t\r", at + 1) == std::string::npos ? std::optional(value) : std::nullopt;
        if (c != '\\') {
            value += c;
            continue;
        }
        if (++at == rest.size()) return std::nullopt;
        switch (rest[at]) {
        case 'n':
            value += '\n';
            break;
        case 't':
            value += '\t';
            break;
        case 'r':
            value += '\r';
            break;
        case 'a':
            value += '\a';
            break;
        case 'b':
            value += '\b';
            break;
        case 'f':
            value += '\f';
            break;
        case 'v':
            value += '\v';
            break;
        default:
            value += rest[at];
            break; // \" \\ \?
        }
    }
    return std::nullopt;
}

} // namespace

MessageCatalogue MessageCatalogue::loadPoFile(const std::string& path)
{
    MessageCatalogue catalogue;
    auto text = FileUtils::getInstance().getStringFromFile(path, FileKind::Catalogue);
    if (!text) {
        log("MessageCatalogue: %s could not be read", path.c_str());
        return catalogue;
    }
    Entry entry;
    std::string ignored; // a context, a plural id, the plural forms past the first
    std::string* continued = nullptr; // the string the next quoted line goes on
    bool plural = false;
    auto finish = [&] {
        if (entry.hasId && !entry.id.empty() && !entry.text.empty() && !entry.fuzzy && !entry.obsolete)
            catalogue.messages_[entry.id] = entry.text;
        entry = Entry();
        continued = nullptr;
        plural = false;
    };
    std::istringstream lines(*text);
    std::string line;
    size_t number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        line.erase(0, start);
        // A comment or a keyword after a finished msgstr begins the next entry.
        const bool keyword = line[0] != '"';
        if (keyword && entry.hasId && continued == &entry.text && !line.starts_with("msgstr[")) finish();
        if (line.starts_with("#~")) {
            entry.obsolete = true;
            continue;
        }
        if (line.starts_with("#,")) {
            if (line.find("fuzzy") != std::string::npos) entry.fuzzy = true;
            continue;
        }
        if (line[0] == '#') continue;
        std::optional<std::string> value;
        if (line[0] == '"') {
            value = quoted(line);
            if (value && continued) *continued += *value;
        } else if (line.starts_with("msgctxt")) {
            value = quoted(line.substr(7));
            continued = &ignored;
        } else if (line.starts_with("msgid_plural")) {
            value = quoted(line.substr(12));
            continued = &ignored;
        } else if (line.starts_with("msgid")) {
            value = quoted(line.substr(5));
            entry.id = value.value_or("");
            entry.hasId = true;
            continued = &entry.id;
        } else if (line.starts_with("msgstr[")) {
            const size_t close = line.find(']');
            value = close == std::string::npos ? std::nullopt : quoted(line.substr(close + 1));
            const bool first = !plural;
            plural = true;
            if (first) entry.text = value.value_or("");
            continued = first ? &entry.text : &ignored;
        } else if (line.starts_with("msgstr")) {
            value = quoted(line.substr(6));
            entry.text = value.value_or("");
            continued = &entry.text;
        }
        if (!value) {
            log("MessageCatalogue: %s:%zu: not a line of a .po file", path.c_str(), number);
            return MessageCatalogue();
        }
    }
    finish();
    return catalogue;
}

} // namespace engine
