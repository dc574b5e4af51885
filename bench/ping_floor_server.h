#pragma once
// The floor the game server's ping exchange is measured against: the least a server can do
// with epoll and the game's frames. It takes the opening byte, decodes frames with the game's
// codec and answers each with a ping answer (the time, under the frame's index), nothing else:
// no sessions, no limits, no deadlines. One thread, or several each with its own SO_REUSEPORT
// listener and epoll set, as the fastest a server on this machine could share the work.
#include <atomic>

namespace bench {

// Listens on 127.0.0.1:port (0: any free one) and serves until stop is set; threads above 1
// use SO_REUSEPORT listeners. The port it listens on goes to listening once it does.
void servePingFloor(int threads, int port, std::atomic<int>& listening, const std::atomic<bool>& stop);

} // namespace bench
