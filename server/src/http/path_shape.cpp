/*
 * Turns request paths into text for a log line: a served path keeps its readable segments, while
 * an unknown one is reduced to its length.
 */
#include "http/path_shape.h"

#include <algorithm>

namespace server {

namespace {

constexpr std::size_t kLongestPlainSegment = 48;
// Facebook ids run to sixteen digits; a version's "1" or "2" is no one's id.
constexpr std::size_t kShortestId = 4;

bool isPlain(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
        c == '-';
}

} // namespace

std::string servedPathShape(std::string_view path)
{
    std::string shape;
    std::size_t start = 0;
    while (start < path.size()) {
        // Searching past the current slash makes each round advance, even over an empty segment as
        // in "//".
        std::size_t end = path.find('/', start + 1);
        if (end == std::string_view::npos) end = path.size();
        std::string_view segment = path.substr(start, end - start);
        if (!segment.empty() && segment.front() == '/') {
            shape += '/';
            segment.remove_prefix(1);
        }
        // For example, /pages/2/1234 gives /pages/2/<id>: 2 is shorter than the four digits an id
        // needs.
        const bool numeric = segment.size() >= kShortestId &&
            std::all_of(segment.begin(), segment.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
        // An escape such as %20 also turns its segment into <id>, because % is not plain.
        const bool plain = segment.size() <= kLongestPlainSegment &&
            std::all_of(segment.begin(), segment.end(), [](unsigned char c) { return isPlain(c); });
        shape += numeric || !plain ? std::string("<id>") : std::string(segment);
        start = end;
    }
    return shape.empty() ? "/" : shape;
}

std::string unknownPathShape(std::string_view path)
{
    return "<unknown path of " + std::to_string(path.size()) + " bytes>";
}

} // namespace server
