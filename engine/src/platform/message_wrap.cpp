/*
 * Splits the text at its own newlines, then refills each line word by word, both appending to one
 * output string.
 */
#include "platform/message_wrap.h"

#include <sstream>

namespace engine {
namespace {

size_t characters(const std::string& text)
{
    size_t count = 0;
    // Bytes of the form 10xxxxxx continue a character in UTF-8, so "é", two bytes, counts once.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

void wrapLine(const std::string& line, size_t columns, std::string& out)
{
    std::istringstream words(line);
    std::string word;
    size_t width = 0;
    while (words >> word) {
        const size_t length = characters(word);
        // The 1 is the joining space: with 10 columns, widths 5 and 4 just fit.
        if (width > 0 && width + 1 + length > columns) {
            out += '\n';
            width = 0;
        }
        if (width > 0) {
            out += ' ';
            ++width;
        }
        out += word;
        width += length;
    }
}

} // namespace

std::string wrapForMessageBox(const std::string& text, size_t columns)
{
    std::string out;
    std::istringstream lines(text);
    std::string line;
    bool first = true;
    while (std::getline(lines, line)) {
        if (!first) out += '\n';
        first = false;
        wrapLine(line, columns, out);
    }
    return out;
}

} // namespace engine
