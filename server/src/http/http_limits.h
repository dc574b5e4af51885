#pragma once
// What one HTTP client may cost the server: every wait has a deadline, every read a cap, so
// a client that is slow or sends too much is cut off instead of holding memory or a thread.
#include <chrono>
#include <cstddef>

namespace server {

struct HttpLimits {
    // The request's header block, from its first byte on.
    std::chrono::milliseconds headerTimeout{10000};
    // The body from the end of the header block, and the least it must move meanwhile: a body
    // slower than minimumBodyRate bytes a second, once bodyGrace has passed, is cut off.
    std::chrono::milliseconds bodyTimeout{30000};
    std::size_t minimumBodyRate = 1024;
    std::chrono::milliseconds bodyGrace{2000};
    // A kept-alive connection waiting for its next request.
    std::chrono::milliseconds idleTimeout{30000};
    std::chrono::milliseconds tlsHandshakeTimeout{5000};
    // Writing the answer to a client that does not read it.
    std::chrono::milliseconds writeTimeout{10000};
    std::size_t maxHeaderBytes = 16 * 1024;
    std::size_t maxHeaderFields = 100;
    // Every byte after the header block counts, chunk framing included.
    std::size_t maxBodyBytes = 1024 * 1024;
    // Connections open at once on this listener; past it new ones are closed at once.
    std::size_t maxConnections = 10000;
};

} // namespace server
