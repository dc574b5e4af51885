/*
 * Splits the game's key=value text into a map of decoded fields and reads whole numbers strictly,
 * so a handler gets either a usable value or nothing.
 */
#include "game/form_fields.h"

#include <charconv>

#include "app/percent_decoding.h"

namespace server {

namespace {

std::string decode(std::string_view text) { return percentDecoded(text, PlusSign::IsSpace); }

}  // namespace

FormFields parseFormFields(std::string_view text) {
    FormFields fields;
    while (!text.empty()) {
        const std::size_t end = text.find('&');
        const std::string_view pair = text.substr(0, end);
        // The last pair has no '&' after it; npos + 1 would wrap to 0 and the loop would never
        // end.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (pair.empty()) continue;
        const std::size_t equals = pair.find('=');
        // Decoding comes after the split, so an escaped %26 or %3D stays inside its field.
        const std::string key = decode(pair.substr(0, equals));
        const std::string value = equals == std::string_view::npos ? std::string() : decode(pair.substr(equals + 1));
        fields.emplace(key, value);
    }
    return fields;
}

std::optional<std::int64_t> parseInteger(std::string_view text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [last, failure] = std::from_chars(text.data(), end, value);
    // "12x" stops before the end and a number past 64 bits reports an error; both give nullopt.
    if (text.empty() || failure != std::errc() || last != end) return std::nullopt;
    return value;
}

}  // namespace server
