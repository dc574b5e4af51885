// The controller's side of the game server connection: opening it, logging in, reconnecting
// after failures and dispatching what the server sends.
#include <algorithm>

#include "controller/game_controller.h"
#include "core/game_settings.h"
#include "core/notification_manager.h"
#include "core/utilities.h"
#include "data/dictionary.h"
#include "engine/log.h"
#include "net/boxed_int.h"
#include "net/game_socket.h"
#include "net/message.h"
#include "net/my_char.h"
#include "net/socket_commands.h"

namespace {

using namespace base::socket;

// reconnect() tests this key and schedules under it, so one retry at most is pending; both uses
// must keep the same key.
constexpr const char* kReconnectKey = "reConnectSocket";
constexpr int32_t kUserInfoServerStatus = 1;

int gameServerPort()
{
    const int port = GameSettings::shared().getInt(setting::kGameServerPort);
    // A port setting of zero or below falls back to the compiled port.
    return port > 0 ? port : GameController::kGameServerPort;
}

} // namespace

void GameController::postLogin(int32_t state)
{
    // The post is synchronous and this reference lasts only until it returns, so a receiver that
    // keeps the payload must retain it.
    auto payload = engine::makeRef<BoxedInt>(state);
    NotificationManager::shareNotificationManager()->postNotification(NOTIFY_LOGIN, payload.get());
}

base::GameSocket* GameController::connectSocket(bool withLogin)
{
    // An existing socket is returned even while it is still connecting, so a caller that needs a
    // fresh connection has to run clearSocket first.
    if (socket_ != nullptr) return socket_;
    if (withLogin && isLogin()) {
        // This comes back into connectSocket with false, which skips this branch and opens the
        // socket; hence socket_ is read again afterwards.
        connectGameWithID(getUserRegister());
        return socket_;
    }
    connected_ = false;
    socket_ = new base::GameSocket();
    socket_->initWith(GameSettings::shared().get(setting::kGameServerHost), gameServerPort());
    socket_->setDelegate(this);
    return socket_;
}

// Logs in under name, opening a connection if there is none. The same name on a live socket
// changes nothing; another name while logged in drops the socket and the old user's data first.
// Without a login, an existing socket that has finished connecting is reused.
void GameController::connectGameWithID(const std::string& name)
{
    if (socket_ != nullptr) {
        if (socket_->isOnConnecting()) {
            pushLog("Can't close Connecting!!");
            return;
        }
        if (userRegister_.compare(name) == 0) {
            pushLog("User đã đăng nhập");
            return;
        }
        if (isLogin()) clearSocket();
    }
    if (isLogin()) {
        // clearSocket leaves userRegister_ alone, so the old name can still be compared here. The
        // same name means the line was lost: name and data stay, and onLoginAnswer later treats
        // the answer as a reconnection.
        if (userRegister_.compare(name) != 0) {
            userRegister_ = std::string();
            setDataUser(nullptr);
            postLogin(LOGIN_LOGGED_OUT);
        } else {
            pushLog("ReConnect");
        }
    }
    connectSocket(false);
    auto login = engine::makeRef<base::Message>(kCommandLogin);
    login->getData()->writeUTF(name);
    login->getData()->writeUTF(myChar_->getLoginTicket());
    sendMessage(login.get());
}

// Drops the connection but not the login, which lets the callers below still ask isLogin() and
// retry. Without a socket it only resets the waiting messages and the load state, and posts
// nothing. Pointers obtained from connectSocket are dead afterwards.
void GameController::clearSocket()
{
    clearStackMessageWait();
    connected_ = false;
    // receivePing takes -1 to mean that no load is running, and may then ask for missing player
    // data again.
    loadGameIndex_ = -1;
    if (socket_ == nullptr) return;
    reconnectBackoff_.sessionEnded(Utilities::getCurrentMicroseconds());
    base::GameSocket* socket = socket_;
    // The member is emptied before close(), so a nested clearSocket would stop at the null check
    // instead of deleting twice.
    socket_ = nullptr;
    socket->close();
    delete socket;
    // Posted last, when socket_ is already null, so a receiver may open a new connection from
    // within the notification.
    postLogin(LOGIN_SOCKET_CLOSED);
}

// Schedules one delayed attempt and returns at once. The timer leads through reConnectSocket and
// connectSocket(true) to connectGameWithID, which logs in again under the remembered name.
void GameController::reconnect()
{
    if (reconnectShown_ || !isLogin() || isScheduled(kReconnectKey)) return;
    const double delay = reconnectBackoff_.nextDelaySeconds();
    engine::log("Reconnect in %.1f s (attempt %d)", delay, reconnectBackoff_.attempts());
    scheduleOnce([](float dt) { GameController::getInstance()->reConnectSocket(dt); }, static_cast<float>(delay),
                 kReconnectKey);
}

void GameController::reConnectSocket(float) { connectSocket(true); }

void GameController::sendMessage(base::Message* message)
{
    if (socket_ == nullptr) {
        engine::log("Socket NULL");
        return;
    }
    socket_->sendMessage(message);
}

void GameController::connectSuccess(base::GameSocket*)
{
    connected_ = true;
    postLogin(LOGIN_CONNECTED);
}

void GameController::connectFailed(base::GameSocket*)
{
    // The dead socket has to go before a retry, since connectSocket would otherwise hand it back
    // instead of opening a new one.
    clearSocket();
    pushLogError("Connect Fail");
    if (isLogin()) reconnect();
}

void GameController::onClose(base::GameSocket*)
{
    clearSocket();
    if (isLogin()) reconnect();
}

void GameController::connectTimeOut(base::GameSocket*, long)
{
    clearSocket();
    pushLogError("Connect TimeOut");
    if (isLogin()) reconnect();
}

void GameController::receivePing(int64_t serverTimeMs)
{
    // Leaving here keeps a bad answer from counting as a useful session for the backoff and from
    // reaching the ping receivers.
    if (!isPlausibleServerTime(serverTimeMs)) {
        engine::log("Ping answer with an impossible server time ignored");
        return;
    }
    if (dataUser_ == nullptr) {
        // A drop during the load, or a short answer, left the session without the player's data:
        // the line is up again, so the data is asked for again.
        if (isLogin() && loadGameIndex_ == -1 && !isScheduled(kReloadUserDataKey)) {
            engine::log("User data missing: loading it again");
            loadGameFromServer();
        }
        return;
    }
    // A reconnection does not load the data again: its first ping answer is where it is of use.
    reconnectBackoff_.sessionUseful(Utilities::getCurrentMicroseconds());
    onPingAnswer(serverTimeMs);
    NotificationManager::shareNotificationManager()->postNotification(NOTIFY_PING);
    willSave_ = true;
}

void GameController::receiveMessage(base::GameSocket*, base::Message* message)
{
    switch (message->getId()) {
    case kCommandLogin:
        onLoginAnswer(message);
        break;
    case kCommandDataToUser:
    // Both kinds share a handler, which looks at the id again because their layouts differ by one
    // field.
    case kCommandDataToServer:
        onDataResponse(message);
        break;
    case kCommandLoggedOnElsewhere:
        onLoggedOnElsewhere();
        break;
    case kCommandHttp:
        onTunnelAnswer(message);
        break;
    case kCommandSaveFile: {
        const bool success = message->getData()->readBool();
        processSaveFileCallback(message->getIndextMessage(), success);
        break;
    }
    case kCommandLoadFile:
        onFileLoadAnswer(message);
        break;
    case kCommandStatus: {
        // Stored before the post: the payload says only which information changed, not the new
        // value.
        serverStatus_ = message->getData()->readInt32();
        auto kind = engine::makeRef<BoxedInt>(kUserInfoServerStatus);
        NotificationManager::shareNotificationManager()->postNotification(NOTIFY_USER_INFO, kind.get());
        break;
    }
    default:
        NotificationManager::shareNotificationManager()->postNotification(NOTIFY_SOCKET_MESSAGE, message);
        break;
    }
}

void GameController::onLoginAnswer(base::Message* message)
{
    base::Data* data = message->getData();
    const int16_t status = data->readShort();
    const std::string name = data->readUTF();
    switch (status) {
    case kLoginAccepted:
        // A first login or a change of user finds a different name here and loads the game; a
        // reconnection finds its own name and keeps the data in memory.
        if (userRegister_.compare(name) != 0) {
            userRegister_ = name;
            pushLog("Welcome");
            postLogin(LOGIN_WELCOME);
            myChar_->synsData();
            loadGameFromServer();
        } else {
            // The player's Facebook name stays out of the log.
            pushLog("Reconnect success");
            postLogin(LOGIN_RECONNECTED);
            myChar_->synsData();
            // Receivers of the notification above run before this line and may have cleared the
            // socket.
            if (socket_ != nullptr) socket_->beginPing();
        }
        break;
    case kLoginYouHaveRegistered:
        pushLog("Resgiser User: you_has_register");
        // A refused login closes the line without asking for a retry here, unlike a lost
        // connection.
        clearSocket();
        break;
    case kLoginOtherHasRegistered:
        pushLog("Resgiser User: other_has_register");
        clearSocket();
        break;
    case kLoginLastSessionNotReleased:
        pushLog("Resgiser User: last_your_session_not_release");
        clearSocket();
        break;
    default:
        break;
    }
}

void GameController::onLoggedOnElsewhere()
{
    if (!isLogin()) return;
    const char* text = "Account has been logged on from other device!";
    pushLogError("%s", text);
    showFrameReconnect(getUserRegister(), text);
    // Receivers hear of the logout first and of the closed socket second, the reverse of a change
    // of user in connectGameWithID.
    postLogin(LOGIN_LOGGED_OUT);
    clearSocket();
}

void GameController::onDataResponse(base::Message* message)
{
    base::Data* data = message->getData();
    auto result = engine::makeRef<DataRequestResult>();
    result->from = data->readUTF();
    // Only data sent to a user names its recipient. Reading a name from the other kind would shift
    // every later field, so the current user is filled in.
    result->to = message->getId() == kCommandDataToUser ? data->readUTF() : getUserRegister();
    result->kind = data->readInt32();
    const int32_t length = data->readInt32();
    // -1 marks a failed request, while 0 is a success without content: count becomes 0 and no raw
    // data is set.
    if (length == -1) {
        result->success = false;
        engine::log("DataResponse Fail   (kind %d)", result->kind);
    } else {
        result->success = true;
        engine::log("DataResponse Sucess (kind %d)", result->kind);
        // Never more than what arrived, whatever the length says.
        const int count = std::min(length, data->getSize());
        if (count >= 1) result->setDataRaw(data->getRaw() + data->getReadPosition(), count);
    }
    NotificationManager::shareNotificationManager()->postNotification(NOTIFY_DATA_RESPONSE, result.get());
}
