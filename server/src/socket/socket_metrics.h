#pragma once
// The game port's figures for operators: connections open, refused and closed (each by why),
// and frames by command. Looked up once in the registry, then counted without a lock.
#include <array>
#include <cstdint>

#include "app/metrics.h"

namespace server {

// Why a game connection ended.
enum class ClosedBecause {
    PeerLeft, // the client hung up or the line broke
    Handshake, // no or a wrong opening byte, or a refused PROXY header
    Idle, // silent past the idle time
    SlowReader, // does not take its answers
    BadFrame, // a length, token or cap the decoder refused
    Flood, // past the message rate
    Budget, // the heaviest when the process was over its buffer budget
    Protocol, // a frame whose content made no sense
    Kicked, // the player logged in elsewhere
    AddressFull, // the address a balancer named has too many connections already
    Stopping, // the server stops
};

enum class RefusedBecause { ServerFull, AddressFull, OutOfDescriptors };

class SocketMetrics {
public:
    explicit SocketMetrics(Metrics& metrics);

    Gauge& open() { return open_; }
    Counter& refused(RefusedBecause why) { return *refused_[std::size_t(why)]; }
    Counter& closed(ClosedBecause why) { return *closed_[std::size_t(why)]; }
    Counter& frame(std::int32_t command);

private:
    Gauge& open_;
    std::array<Counter*, 3> refused_{};
    std::array<Counter*, 11> closed_{};
    // The commands the server knows, then every other one.
    std::array<Counter*, 8> frames_{};
};

} // namespace server
