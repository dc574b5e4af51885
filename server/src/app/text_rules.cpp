/*
 * Decodes UTF-8 one code point at a time and judges or rebuilds text from the result. The two
 * checks stop at the first bad code point, while the repair goes through the whole text and
 * encodes again what may be shown. Empty text passes both checks.
 */
#include "app/text_rules.h"

#include <cstdint>
#include <optional>

namespace server {

namespace {

// The next code point at `at`, advancing it; nullopt (advancing one byte) when the bytes there
// are no valid UTF-8.
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    char32_t point = 0;
    char32_t smallest = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xe0) == 0xc0) {
        // smallest is the least value that needs this length; anything below it is an overlong
        // form.
        length = 2, point = lead & 0x1f, smallest = 0x80;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3, point = lead & 0x0f, smallest = 0x800;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4, point = lead & 0x07, smallest = 0x10000;
    } else {
        ++at;
        return std::nullopt;
    }
    // The sequence is cut off by the end of the text.
    if (at + length > text.size()) {
        ++at;
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80) {
            ++at;
            return std::nullopt;
        }
        // Each following byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC, the euro
        // sign.
        point = (point << 6) | (byte(at + i) & 0x3f);
    }
    // C0 80 would decode to 0, below 0x80, and is refused here.
    if (point < smallest || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) {
        ++at;
        return std::nullopt;
    }
    at += length;
    return point;
}

// Tab and newline count as hidden too, as does the zero-width joiner, so joined emoji are not
// showable.
bool hides(char32_t point)
{
    return point < 0x20 || (point >= 0x7f && point <= 0x9f) || point == 0xad || point == 0x061c || point == 0x180e ||
        (point >= 0x200b && point <= 0x200f) || (point >= 0x2028 && point <= 0x202e) ||
        (point >= 0x2060 && point <= 0x206f) || point == 0xfeff || (point >= 0xfff9 && point <= 0xfffb) ||
        (point >= 0xe0000 && point <= 0xe007f);
}

// Expects a valid code point. U+FFFD becomes EF BF BD.
void appendUtf8(std::string& out, char32_t point)
{
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xc0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3f));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xe0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (point & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (point & 0x3f));
    }
}

} // namespace

bool isValidUtf8(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();)
        if (!nextCodePoint(text, at)) return false;
    return true;
}

bool isShowableName(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const auto point = nextCodePoint(text, at);
        if (!point || hides(*point)) return false;
    }
    return true;
}

std::string showableName(std::string_view text)
{
    std::string shown;
    for (std::size_t at = 0; at < text.size();) {
        const auto point = nextCodePoint(text, at);
        // One mark per rejected byte: E2 82 followed by "A" gives two marks and the "A". A name of
        // hidden characters alone comes out empty.
        if (!point) appendUtf8(shown, 0xfffd);
        else if (!hides(*point)) appendUtf8(shown, *point);
    }
    return shown;
}

} // namespace server
