#pragma once
// Reading "a=1&b=two" as the game sends it, in a query or a form body: percent escapes and
// '+' decoded, the first of repeated keys kept. Bad escapes stay as they came; the handlers
// check every value they use anyway.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace server {

using FormFields = std::map<std::string, std::string, std::less<>>;

FormFields parseFormFields(std::string_view text);

// A whole decimal number, nothing before or after it.
std::optional<std::int64_t> parseInteger(std::string_view text);

}  // namespace server
