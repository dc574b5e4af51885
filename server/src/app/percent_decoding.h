#pragma once
// The one reading of percent escapes ("%41" is "A") for every text the server takes apart:
// queries and form bodies of the web API, the account service's forms, database addresses.
// Forms also write a space as '+'.
#include <optional>
#include <string>
#include <string_view>

namespace server {

enum class PlusSign { Stays, IsSpace };

// A '%' without two hex digits after it stays as it came.
std::string percentDecoded(std::string_view text, PlusSign plus = PlusSign::Stays);
// The same, but such a '%' makes the whole text unreadable: nullopt.
std::optional<std::string> strictlyPercentDecoded(std::string_view text, PlusSign plus = PlusSign::Stays);

} // namespace server
