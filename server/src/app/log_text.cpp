/*
 * Builds the escaped copy in one pass, trying the named escapes first and hex for the remaining
 * control bytes.
 */
#include "app/log_text.h"

namespace server {

std::string escapedForLog(std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes are negative and would pass the < 0x20 test.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case '\t':
            escaped += "\\t";
            break;
        default:
            if (byte < 0x20 || byte == 0x7f) {
                // Byte 0x1b splits into 1 and b, giving \x1b.
                escaped += "\\x";
                escaped += kHex[byte >> 4];
                escaped += kHex[byte & 0xf];
            } else {
                escaped += c;
            }
        }
    }
    return escaped;
}

} // namespace server
