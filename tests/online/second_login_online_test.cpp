// The same player logging in on another device while the game is online: the server pushes
// command 15 to the game, which shows its reconnect dialog and stays off the line until the
// player asks to come back.
#include "online_test_support.h"

#include "data/data.h"
#include "net/message.h"
#include "net/socket_client.h"

namespace {

using online_support::OnlineTest;

// Another device: the game's own socket code on a line of its own, logging in with the
// player's name and ticket. Blocking, which is fine for one login on loopback.
short logInElsewhere(int port, const std::string& name, const std::string& ticket, base::SocketClient& device)
{
    device.connect_extension("127.0.0.1", port);
    if (!device.isConnected()) return -1;
    base::Message login(13);
    login.getData()->writeUTF(name);
    login.getData()->writeUTF(ticket);
    device.sendMessage(base::SocketClient::buildFrame(0, *login.getData()));
    for (;;) {
        std::string refusal;
        engine::RefPtr<base::Message> answer = engine::RefPtr<base::Message>::adopt(device.getMessage(refusal));
        if (!answer) return -1;
        if (answer->getId() == 13) return answer->getData()->readShort();
    }
}

TEST_F(OnlineTest, ALoginOnAnotherDevicePushesTheGameOffAndShowsTheReconnectDialog)
{
    ASSERT_TRUE(logInWithFacebook(online_support::devFacebookUser(graph(), "Ines")));
    ASSERT_TRUE(stepUntil([&] { return listener.saw(LOGIN_DATA_LOADED); }));
    const std::string name = controller->getUserRegister();
    listener.logins.clear();

    base::SocketClient device;
    ASSERT_EQ(logInElsewhere(server.port("game"), name, player()->getLoginTicket(), device), 1);

    // The dialog is built over a picture of the screen, so it comes a few drawn frames later.
    ASSERT_TRUE(stepUntil([&] {
        drawAndStep(1);
        return dialogCount() == 1;
    }));
    EXPECT_TRUE(controller->isReconnectShown());
    EXPECT_TRUE(listener.saw(LOGIN_LOGGED_OUT));
    // The name is kept for the dialog's button, but nothing reconnects on its own.
    EXPECT_EQ(controller->getUserRegister(), name);
    listener.logins.clear();
    drawAndStep(300);
    EXPECT_EQ(dialogCount(), 1u);
    EXPECT_FALSE(listener.saw(LOGIN_WELCOME));
    EXPECT_FALSE(listener.saw(LOGIN_RECONNECTED));
}

} // namespace
