#pragma once
// What the user of a game-server socket hears from it, always on the main thread.
#include <cstdint>

namespace base {

class Message;
class GameSocket;

class GameSocketDelegate {
public:
    virtual ~GameSocketDelegate() = default;
    virtual void connectSuccess(GameSocket*) {}
    // The connection could not be opened.
    virtual void connectFailed(GameSocket*) {}
    // The connection ended (after a failed open too, unless the socket was closed first).
    virtual void onClose(GameSocket*) {}
    // A ping has gone unanswered for elapsedMs; repeated every frame until the answer comes.
    virtual void connectTimeOut(GameSocket*, long elapsedMs) { (void)elapsedMs; }
    // Anything received but a ping answer.
    virtual void receiveMessage(GameSocket*, Message*) {}
    virtual void receivePing(int64_t serverTimeMs) { (void)serverTimeMs; }
};

} // namespace base
