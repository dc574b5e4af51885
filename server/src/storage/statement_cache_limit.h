#pragma once
#include <cstddef>

namespace server {

// The stores use a few dozen fixed statements; a connection that has prepared this many is
// being fed texts built on the fly (IN lists of every length, say), and starts its cache over
// rather than grow without end.
inline constexpr std::size_t kStatementCacheLimit = 256;

}  // namespace server
