/*
 * Splits form text into pairs at '&' and each pair at its first '=', decodes both halves, and
 * reads whole integers out of such values. The split comes before the decoding, so an escaped '&'
 * or '=' stays part of its value.
 */
#include "game/form_fields.h"

#include <charconv>

namespace server {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string decode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "%41" gives 4 * 16 + 1 = 65, an 'A'. A '%' without two hex digits after it is copied as
        // it is.
        const char c = text[i];
        if (c == '+') {
            decoded += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            decoded += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            decoded += c;
        }
    }
    return decoded;
}

}  // namespace

FormFields parseFormFields(std::string_view text) {
    FormFields fields;
    while (!text.empty()) {
        const std::size_t end = text.find('&');
        const std::string_view pair = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (pair.empty()) continue;
        const std::size_t equals = pair.find('=');
        const std::string key = decode(pair.substr(0, equals));
        const std::string value = equals == std::string_view::npos ? std::string() : decode(pair.substr(equals + 1));
        // emplace leaves an existing key alone, which is what keeps the first of repeated keys.
        fields.emplace(key, value);
    }
    return fields;
}

std::optional<std::int64_t> parseInteger(std::string_view text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes a minus sign but no plus or blank, and reports overflow as a failure. last
    // must reach the end, so "12x" is refused.
    const auto [last, failure] = std::from_chars(text.data(), end, value);
    if (text.empty() || failure != std::errc() || last != end) return std::nullopt;
    return value;
}

}  // namespace server
