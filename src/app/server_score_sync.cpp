#include "app/server_score_sync.h"

#include <jansson.h>

#include <algorithm>

#include "controller/game_controller.h"
#include "data/data.h"
#include "net/boxed_int.h"
#include "net/my_char.h"
#include "platformer/objects/submit_score.h"

namespace {

// The server answers a time it has stored with "1" (a new best) or "0" (not better); anything
// else, a failed tunnel included, leaves the time waiting.
bool isAcknowledgement(const HttpResult& result)
{
    return result.success && (result.responseBody == "1" || result.responseBody == "0");
}

} // namespace

ServerScoreSync::ServerScoreSync() : anchor_(engine::Node::create())
{
    // Made while a session is up (a second screen, say): it is of use at once.
    if (GameController* controller = GameController::getInstance())
        sessionUp_ = controller->isConnecting() && controller->getDataUser() != nullptr;
    registerListener();
    loadWaiting();
}

// The file: [[round, seconds], ...]. A damaged file is dropped, as if nothing waited.
void ServerScoreSync::loadWaiting()
{
    auto bytes = base::getFileData(kWaitingFile, "rb", false, engine::FileKind::Save);
    if (!bytes || bytes->empty()) return;
    json_error_t error;
    json_t* list = json_loadb(reinterpret_cast<const char*>(bytes->data()), bytes->size(), 0, &error);
    size_t index;
    json_t* entry;
    // A text that did not parse leaves list null, which jansson treats as an empty array and
    // json_decref ignores.
    json_array_foreach(list, index, entry) {
        const json_t* round = json_array_get(entry, 0);
        const json_t* seconds = json_array_get(entry, 1);
        if (json_is_integer(round) && json_is_integer(seconds))
            waiting_.push_back({static_cast<int>(json_integer_value(round)), json_integer_value(seconds)});
    }
    json_decref(list);
}

void ServerScoreSync::saveWaiting() const
{
    json_t* list = json_array();
    for (const Score& score : waiting_)
        json_array_append_new(list, json_pack("[iI]", score.round, static_cast<json_int_t>(score.seconds)));
    char* text = json_dumps(list, JSON_COMPACT);
    json_decref(list);
    if (!text) return;
    const std::string bytes = text;
    free(text);
    auto data = engine::makeRef<base::Data>(static_cast<int>(bytes.size()));
    data->writeBytes(bytes.data(), static_cast<int>(bytes.size()));
    data->saveFile(kWaitingFile, false, 0);
}

bool ServerScoreSync::canSend() const
{
    GameController* controller = GameController::getInstance();
    return sessionUp_ && controller && controller->isLogin() && !controller->getMyChar()->getId().empty();
}

void ServerScoreSync::submit(int round, int64_t seconds)
{
    // Kept before it goes, so that a crash or a lost answer cannot lose it.
    waiting_.push_back({round, seconds});
    if (waiting_.size() > kMostWaiting) waiting_.erase(waiting_.begin());
    saveWaiting();
    sendWaiting();
}

void ServerScoreSync::performListener(const TNOTIFICATION& kind, engine::Ref* payload)
{
    if (kind != NOTIFY_LOGIN) return;
    auto* state = dynamic_cast<BoxedInt*>(payload);
    if (!state) return;
    switch (state->getValue()) {
    // The player's data has arrived, or the line is back under the same player: ready for requests.
    case LOGIN_DATA_LOADED:
    case LOGIN_RECONNECTED:
        sessionUp_ = true;
        sendWaiting();
        break;
    case LOGIN_SOCKET_CLOSED:
    case LOGIN_LOGGED_OUT:
        sessionUp_ = false;
        break;
    default:
        break;
    }
}

void ServerScoreSync::sendWaiting()
{
    if (!canSend()) return;
    for (Score& score : waiting_)
        if (!score.sending) send(score);
}

void ServerScoreSync::acknowledged(int round, int64_t seconds)
{
    auto it = std::find_if(waiting_.begin(), waiting_.end(),
                           [&](const Score& s) { return s.round == round && s.seconds == seconds; });
    if (it == waiting_.end()) return;
    waiting_.erase(it);
    saveWaiting();
}

void ServerScoreSync::send(Score& score)
{
    GameController* controller = GameController::getInstance();
    MyChar* player = controller->getMyChar();
    const std::string url =
        SubmitScore::scoreRequestUrl(player->getId(), player->getFb_Id(), player->getUsername(), score.round,
                                     controller->getServerTime(), static_cast<long>(score.seconds));
    score.sending = true;
    const int round = score.round;
    const int64_t seconds = score.seconds;
    controller->httpRequest(
        anchor_.get(),
        [this, round, seconds](HttpResult* result) {
            if (isAcknowledgement(*result)) {
                acknowledged(round, seconds);
                return;
            }
            // Tried again at the next login or reconnection.
            for (Score& waiting : waiting_)
                if (waiting.round == round && waiting.seconds == seconds) waiting.sending = false;
        },
        url, "", "", true, false);

    controller->sendDataToServer(kDataResponseSubmitScore,
                                 SubmitScore::scoreRecord(*player, score.round, score.seconds).get());
}
