#include "app/server_score_sync.h"

#include <jansson.h>

#include "controller/game_controller.h"
#include "data/data.h"
#include "net/boxed_int.h"
#include "net/my_char.h"
#include "platformer/objects/submit_score.h"

ServerScoreSync::ServerScoreSync()
{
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

bool ServerScoreSync::canSend()
{
    GameController* controller = GameController::getInstance();
    return controller && controller->isLogin() && !controller->getMyChar()->getId().empty();
}

void ServerScoreSync::submit(int round, int64_t seconds)
{
    if (canSend()) {
        send({round, seconds});
        return;
    }
    waiting_.push_back({round, seconds});
    if (waiting_.size() > kMostWaiting) waiting_.erase(waiting_.begin());
    saveWaiting();
}

void ServerScoreSync::performListener(const TNOTIFICATION& kind, engine::Ref* payload)
{
    if (kind != NOTIFY_LOGIN) return;
    auto* state = dynamic_cast<BoxedInt*>(payload);
    // The player's data has arrived: the session is the player's and ready for requests.
    if (!state || state->getValue() != LOGIN_DATA_LOADED || !canSend()) return;
    std::vector<Score> scores = std::move(waiting_);
    waiting_.clear();
    saveWaiting();
    for (const Score& score : scores) send(score);
}

void ServerScoreSync::send(const Score& score)
{
    GameController* controller = GameController::getInstance();
    MyChar* player = controller->getMyChar();
    const std::string url =
        SubmitScore::scoreRequestUrl(player->getId(), player->getFb_Id(), player->getUsername(), score.round,
                                     controller->getServerTime(), static_cast<long>(score.seconds));
    controller->httpRequest(nullptr, nullptr, url, "", "", true, false);

    controller->sendDataToServer(kDataResponseSubmitScore,
                                 SubmitScore::scoreRecord(*player, score.round, score.seconds).get());
}
