#pragma once
// The per-address tables (the login delay, the rate limits) hear from any address that connects.
// Once one holds more than kQuietAddressLimit addresses, the entries quiet for longer than they
// can matter go, so a spread of addresses cannot grow the table without end; an entry that still
// counts is never dropped, whatever the table's size.
#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>

namespace server {

inline constexpr std::size_t kQuietAddressLimit = 4096;

// Entry needs a `last` time point: when the address was last heard of.
template <class Entry, class Duration>
void forgetQuietAddresses(std::unordered_map<std::string, Entry>& entries, std::chrono::steady_clock::time_point now,
                          Duration mattersFor)
{
    if (entries.size() <= kQuietAddressLimit) return;
    std::erase_if(entries, [now, mattersFor](const auto& entry) { return now - entry.second.last > mattersFor; });
}

}  // namespace server
