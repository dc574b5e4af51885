#include "app/server_score_sync.h"

#include "app/game_controler.h"
#include "net/boxed_int.h"
#include "net/my_char.h"
#include "platformer/objects/submit_score.h"

ServerScoreSync::ServerScoreSync() { registerListener(); }

bool ServerScoreSync::canSend()
{
    GameControler* controler = GameControler::sharedGameControler();
    return controler && controler->isLogin() && !controler->getMyChar()->getId().empty();
}

void ServerScoreSync::submit(int round, int64_t seconds)
{
    if (canSend()) {
        send({round, seconds});
        return;
    }
    waiting_.push_back({round, seconds});
}

void ServerScoreSync::performListener(const TNOTIFICATION& kind, engine::Ref* payload)
{
    if (kind != NOTIFY_LOGIN) return;
    auto* state = dynamic_cast<BoxedInt*>(payload);
    // The player's data has arrived: the session is the player's and ready for requests.
    if (!state || state->getValue() != LOGIN_DATA_LOADED || !canSend()) return;
    std::vector<Score> scores = std::move(waiting_);
    waiting_.clear();
    for (const Score& score : scores) send(score);
}

void ServerScoreSync::send(const Score& score)
{
    GameControler* controler = GameControler::sharedGameControler();
    MyChar* player = controler->getMyChar();
    const std::string url = SubmitScore::scoreRequestUrl(player->getId(), player->getFb_Id(), player->getUsername(),
                                                         score.round, controler->getServerTime(),
                                                         static_cast<long>(score.seconds));
    controler->httpRequest(nullptr, nullptr, url, "", "", true, false);

    controler->sendDataToServer(kDataResponseSubmitScore, SubmitScore::scoreRecord(*player, score.round, score.seconds).get());
}
