// The controller's data traffic with the game server: data requests, files saved and loaded on
// the server (the user's own data file among them), the user summary, and HTTP requests
// tunnelled through the socket.
#include <algorithm>
#include <cstdio>
#include <memory>

#include "controller/game_controller.h"
#include "core/game_settings.h"
#include "core/utilities.h"
#include "data/dictionary.h"
#include "data/token.h"
#include "engine/log.h"
#include "net/game_socket.h"
#include "net/message.h"
#include "net/my_char.h"
#include "net/socket_commands.h"
#include "net/url_escape.h"

namespace {

using namespace base::socket;

// Kept: the game server keeps a player's data file under "varnuser/".
std::string userDataPath(const std::string& name) { return "varnuser/" + name; }

// Writes the length first, then the bytes. Null and empty data look the same on the wire: a length
// of 0 with nothing after it.
void writeLengthAndBytes(base::Data* into, base::Data* data)
{
    const int length = data ? data->getLenght() : 0;
    into->writeInt32(length);
    if (length > 0) into->writeBytes(data->getRaw(), length);
}

// The file bytes of a load answer, or nothing when it announces more than it carries.
std::optional<std::unique_ptr<base::Data>> readFileAnswer(base::Data* body)
{
    const int32_t length = body->readInt32();
    // An empty file is a valid answer, returned as a filled optional holding a null pointer;
    // nullopt is kept for a refused answer. Callers have to test the two separately.
    if (length < 1) return std::unique_ptr<base::Data>();
    if (length > body->getSize()) return std::nullopt;
    return std::make_unique<base::Data>(body->getRaw() + body->getReadPosition(), length);
}

// Removes and returns the request waiting under this index, searching from the back so that the
// latest one wins if an index occurs twice. An empty result means nobody waits for the answer.
template <class List>
engine::RefPtr<typename List::value_type::element_type> takeNewestWithIndex(List& list, int32_t index)
{
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if ((*it)->getIndex() != index) continue;
        // This copy keeps the request alive once its place in the list is erased.
        auto found = *it;
        // A reverse iterator's base lies one past its element, hence the step: for a match at
        // position 1 of 3, base is 2 and the next one's base is 1, the element itself.
        list.erase(std::next(it).base());
        return found;
    }
    return {};
}

} // namespace

// Does nothing without a login, because the player's name opens the message. The order of name,
// kind, length and bytes is the wire format.
void GameController::sendDataToServer(DATA_RESPONSE_COMMAND kind, base::Data* data)
{
    if (!isLogin()) return;
    connectSocket(true);
    auto message = engine::makeRef<base::Message>(kCommandDataToServer);
    message->getData()->writeUTF(getUserRegister());
    message->getData()->writeInt32(kind);
    writeLengthAndBytes(message->getData(), data);
    sendMessage(message.get());
}

// As sendDataToServer, but the receiver follows the sender's name and the flag stands between the
// kind and the bytes.
void GameController::sendDataToUser(const std::string& receiver, DATA_RESPONSE_COMMAND kind, base::Data* data,
                                    bool flag)
{
    if (!isLogin()) return;
    connectSocket(true);
    auto message = engine::makeRef<base::Message>(kCommandDataToUser);
    message->getData()->writeUTF(getUserRegister());
    message->getData()->writeUTF(receiver);
    message->getData()->writeInt32(kind);
    message->getData()->writeBool(flag);
    writeLengthAndBytes(message->getData(), data);
    sendMessage(message.get());
}

void GameController::saveFileToServer(const std::string& path, base::Data* data, ObjSaveFileRequest::Callback callback,
                                      engine::Node* node)
{
    // Opens a line only for a player without a login, and asks for no login on it.
    if (!isLogin() && !connected_) connectSocket(false);
    auto message = engine::makeRef<base::Message>(kCommandSaveFile);
    message->getData()->writeUTF(path);
    writeLengthAndBytes(message->getData(), data);
    sendMessage(message.get());
    // The file has been sent by now; without a callback or a node no request is kept, and the
    // answer finds nothing to call.
    if (!callback || node == nullptr) return;
    auto request = engine::makeRef<ObjSaveFileRequest>();
    // The message's index is the only link between the answer and this request.
    request->initWith(path, message->getIndextMessage(), node, std::move(callback));
    pendingSaves_.push_back(request);
}

void GameController::getFileToServer(const std::string& path, ObjLoadFileRequest::Callback callback, engine::Node* node)
{
    if (!isLogin() && !connected_) connectSocket(false);
    auto message = engine::makeRef<base::Message>(kCommandLoadFile);
    message->getData()->writeUTF(path);
    sendMessage(message.get());
    if (!callback || node == nullptr) return;
    auto request = engine::makeRef<ObjLoadFileRequest>();
    request->initWith(path, message->getIndextMessage(), node, std::move(callback));
    pendingLoads_.push_back(request);
}

void GameController::processSaveFileCallback(int32_t index, bool success)
{
    // The request has left the list before its callback runs, so the callback may start another
    // save.
    if (auto request = takeNewestWithIndex(pendingSaves_, index)) request->processWith(success);
}

void GameController::processFileToServer(int32_t index, base::Data* data)
{
    if (auto request = takeNewestWithIndex(pendingLoads_, index)) request->processWith(data);
}

void GameController::onFileLoadAnswer(base::Message* message)
{
    // The player's own data file comes back by the same command as other files and is told apart
    // by its index. -1 means that no such load is open.
    if (loadGameIndex_ != -1 && loadGameIndex_ == message->getIndextMessage()) {
        processLoadGameFromServer(message);
        return;
    }
    auto file = readFileAnswer(message->getData());
    if (!file) {
        engine::log("File answer (%d) longer than its message", message->getIndextMessage());
        return;
    }
    // An empty file reaches the request as a null pointer.
    processFileToServer(message->getIndextMessage(), file->get());
}

void GameController::loadGameFromServer()
{
    // Dropping the old data first stops saveGameToServer and the play-time count until the new
    // data has arrived, so nothing stale is uploaded meanwhile.
    setDataUser(nullptr);
    auto message = engine::makeRef<base::Message>(kCommandLoadFile);
    message->getData()->writeUTF(userDataPath(getUserRegister()));
    sendMessage(message.get());
    // A repeated load replaces the index, so a late answer to the earlier one is no longer taken
    // for the player's data.
    loadGameIndex_ = message->getIndextMessage();
}

void GameController::processLoadGameFromServer(base::Message* message)
{
    // Reset before anything else, so a second answer with the same index is not loaded again.
    loadGameIndex_ = -1;
    auto file = readFileAnswer(message->getData());
    // An empty answer is a player without data yet; bytes that are not a dictionary are data this
    // game cannot read, which an empty dictionary would overwrite at the next upload.
    auto dictionary = std::make_unique<base::Dictionary>();
    // A length of 0 leaves the new dictionary empty and counts as readable; loadGame then falls
    // back to -1, -1 and 0 for its times.
    const bool readable = file && (!*file || dictionary->loadFromData(file->get()));
    if (!readable) {
        engine::log("LoadGame answer %s: data not loaded", file ? "not a dictionary" : "longer than its message");
        setDataUser(nullptr);
        scheduleOnce([](float) { GameController::getInstance()->loadGameFromServer(); }, kReloadUserDataAfterSeconds,
                     kReloadUserDataKey);
        // The pings keep the line alive meanwhile; their answers leave the scheduled retry alone.
        if (socket_ != nullptr) socket_->beginPing();
        // LOGIN_DATA_LOADED is not posted on this path, and without user data no upload starts
        // before a retry succeeds.
        return;
    }
    setDataUser(dictionary.release());
    reconnectBackoff_.sessionUseful(Utilities::getCurrentMicroseconds());
    // The times are read before the login notice goes out, so its listeners find them in place.
    loadGame(dataUser_);
    postLogin(LOGIN_DATA_LOADED);
    if (socket_ != nullptr) socket_->beginPing();
}

void GameController::saveGameToServer()
{
    if (!isLogin() || dataUser_ == nullptr) return;
    // The times have to be in the dictionary before it is turned into bytes, or the file would
    // carry those of the previous save.
    saveGame(dataUser_);
    auto buffer = engine::makeRef<base::Data>();
    dataUser_->saveToData(buffer.get());
    const int32_t fingerprint = buffer->getsum(base::token::kSocketSeed);
    // Skips the upload when the bytes give the same sum as the last ones sent. -1 stands for
    // nothing sent yet, so data whose sum happens to be -1 is sent each time.
    if (dataFingerprint_ != -1 && dataFingerprint_ == fingerprint) return;
    dataFingerprint_ = fingerprint;
    saveFileToServer(userDataPath(getUserRegister()), buffer.get(), nullptr, nullptr);
}

// Sends a short summary through the socket, with no callback and no busy indicator. Times go out
// in whole seconds, so 65500 ms played becomes tp=65. The name is escaped so that a character such
// as & in it cannot split the fields.
void GameController::update_data_to_server()
{
    char summary[1024];
    std::snprintf(summary, sizeof(summary), "id=%s&tp=%lld&ct=%lld&coin=%d", urlEscape(getUserRegister()).c_str(),
                  static_cast<long long>(timePlayed_ / 1000), static_cast<long long>(timeCurrent_ / 1000),
                  myChar_->coin.getValue());
    // The current time is part of the text, so this mainly holds back repeats within the same
    // second.
    if (lastUserSummary_ == summary) return;
    lastUserSummary_ = summary;
    // The game server's paths are kept as it serves them.
    httpRequest(nullptr, nullptr, GameSettings::shared().get(setting::kGameServerBaseUrl) + "/varn/updated_user.php",
                "", summary, true, false);
}

// Tunnelled requests are settled by their manager; the file requests are released here without
// processWith being called on them.
void GameController::clearStackMessageWait()
{
    HttpRequestManager::shareHttpRequestManager()->clearSocketRequests();
    pendingSaves_.clear();
    pendingLoads_.clear();
}

// Called by the request manager through the sender set in init. The returned index is what
// onTunnelAnswer later hands back to pair the answer with its request.
int32_t GameController::sendTunnelledRequest(const std::string& url, const std::string& requestData)
{
    connectSocket(true);
    auto message = engine::makeRef<base::Message>(kCommandHttp);
    message->getData()->writeLargeData(url.data(), int(url.size()));
    message->getData()->writeLargeData(requestData.data(), int(requestData.size()));
    sendMessage(message.get());
    return message->getIndextMessage();
}

void GameController::onTunnelAnswer(base::Message* message)
{
    base::Data* data = message->getData();
    const bool success = data->readBool();
    // The body is read only after a success flag; a failure is passed on with an empty text.
    const std::string body = success ? data->readLargeData() : std::string();
    HttpRequestManager::shareHttpRequestManager()->onSocketAnswer(message->getIndextMessage(), success, body);
}
