// Feeds arbitrary bytes, as what the game server sends down the socket, through the game's real
// dispatch without threads or network: the frame decoder, the message built from each frame, the
// socket's delivery and the controller's handling of every command. The raw bytes go to a
// decoder of their own too; since a frame with a wrong token ends the stream at once, the bytes
// are also read as bodies (a 16-bit length, then command and payload) that are framed properly,
// so that the payloads reach the handlers.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controller/game_controller.h"
#include "core/game_settings.h"
#include "engine/scene/director.h"
#include "engine/scene/scheduler.h"
#include "engine/testing/http_client_fake.h"
#include "net/frame_codec.h"
#include "net/game_socket.h"
#include "net/message.h"
#include "net/socket_thread_helper.h"
#include "scratch_folder.h"

namespace {

GameController& controller()
{
    // Kept to the end of the process on purpose: destroyed at exit, it would outlive the engine's
    // singletons it releases into.
    static GameController* const instance = [] {
        fuzz_support::scratchFolder("socket_frame_fuzz");
        // Tunnelled and follow-up requests stay in the fake, unanswered; a login answer makes the
        // controller open its own line, which must find nobody on this machine.
        engine::HttpClient::install(std::make_unique<engine::HttpClientFake>());
        GameSettings::shared().overrideForTests(setting::kGameServerHost, "127.0.0.1");
        GameSettings::shared().overrideForTests(setting::kGameServerPort, "1");
        auto made = GameController::create();
        GameController::setInstance(made.get());
        return made.detach();
    }();
    return *instance;
}

// Hands every whole frame the decoder has to the socket, as the reading thread and the pump do.
void deliver(base::frame::Decoder& decoder, base::GameSocket& socket)
{
    while (auto bytes = decoder.next()) {
        auto message = engine::makeRef<base::Message>(int(bytes->size()), bytes->data());
        socket.onUIThreadReceiveMessage(message.get());
    }
    auto ended = engine::makeRef<base::Message>(base::kSocketEnded);
    ended->getData()->writeUTF(decoder.refusal());
    socket.onUIThreadReceiveMessage(ended.get());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    base::GameSocket socket;
    socket.setDelegate(&controller());

    base::frame::Decoder raw;
    // In two pieces, as reads split a stream anywhere.
    raw.feed(bytes, size / 2);
    raw.feed(bytes + size / 2, size - size / 2);
    deliver(raw, socket);

    base::frame::Decoder framed;
    int32_t frameIndex = 0;
    for (size_t at = 0; at + 2 <= size;) {
        const size_t length = std::min<size_t>((size_t(bytes[at]) << 8 | bytes[at + 1]), size - at - 2);
        const std::vector<unsigned char> frame =
            base::frame::encode(frameIndex++, bytes + at + 2, static_cast<int>(length));
        framed.feed(frame.data(), frame.size());
        at += 2 + length;
    }
    deliver(framed, socket);
    socket.setDelegate(nullptr);
    // One frame of the game's loop: the pump of any line the controller opened hands over its
    // end and lets the worker go, as it does every frame in the game.
    engine::Director::getInstance().getScheduler()->update(1.0f / 60);
    return 0;
}
