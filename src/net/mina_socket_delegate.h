#pragma once
// What the user of a game-server socket hears from it, always on the main thread.
#include <cstdint>

namespace base {

class Message;
class MinaSocket;

class MinaSocketDelegate {
public:
    virtual ~MinaSocketDelegate() = default;
    virtual void connectSuccess(MinaSocket*) {}
    // The connection could not be opened.
    // Spelling kept, as of reciverMessage and reciverPing: the socket calls every delegate by these names.
    virtual void connectFall(MinaSocket*) {}
    // The connection ended (after a failed open too, unless the socket was closed first).
    virtual void onClose(MinaSocket*) {}
    // A ping has gone unanswered for elapsedMs; repeated every frame until the answer comes.
    virtual void connectTimeOut(MinaSocket*, long elapsedMs) { (void)elapsedMs; }
    // Anything received but a ping answer.
    virtual void reciverMessage(MinaSocket*, Message*) {}
    virtual void reciverPing(int64_t serverTimeMs) { (void)serverTimeMs; }
};

} // namespace base
