/*
 * Turns percent escapes back into bytes in a single pass shared by a lenient and a strict entry
 * point, which differ only in whether a malformed '%' voids the result.
 */
#include "app/percent_decoding.h"

namespace server {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Zero is a valid digit, so failure needs a negative value.
    return -1;
}

// Decodes into decoded; false when some '%' was not an escape.
bool decodeInto(std::string_view text, PlusSign plus, std::string& decoded)
{
    bool wellFormed = true;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+' && plus == PlusSign::IsSpace) {
            decoded += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, 'A'. Decoded text is not scanned again: "%2541" becomes
            // "%41".
            decoded += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            // Decoding goes on, since the lenient caller wants the rest.
            if (c == '%') wellFormed = false;
            decoded += c;
        }
    }
    return wellFormed;
}

} // namespace

std::string percentDecoded(std::string_view text, PlusSign plus)
{
    std::string decoded;
    decodeInto(text, plus, decoded);
    return decoded;
}

std::optional<std::string> strictlyPercentDecoded(std::string_view text, PlusSign plus)
{
    std::string decoded;
    if (!decodeInto(text, plus, decoded)) return std::nullopt;
    return decoded;
}

} // namespace server
