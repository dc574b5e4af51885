// The framing of the game socket, the same on every platform: only the bytes' way in and out
// differs between the desktop's socket and the browser's WebSocket.
#include "net/socket_client.h"

namespace base {

std::vector<unsigned char> SocketClient::buildFrame(int32_t index, const Data& body)
{
    return frame::encode(index, body);
}

void SocketClient::sendMessage(const std::vector<unsigned char>& frame)
{
    if (!isConnected()) return;
    sendBytes(frame.data(), int(frame.size()));
}

Message* SocketClient::getMessage(std::string& refusal)
{
    for (;;) {
        if (auto bytes = decoder_.next()) return new Message(int(bytes->size()), bytes->data());
        if (decoder_.failed()) {
            refusal = decoder_.refusal();
            return nullptr;
        }
        const int got = readSome(chunk_.data(), int(chunk_.size()));
        if (got < 1) return nullptr;
        decoder_.feed(chunk_.data(), size_t(got));
    }
}

} // namespace base
