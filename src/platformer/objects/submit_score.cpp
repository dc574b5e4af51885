/*
 * Runs the score box from button press to level change. The button calls checkLogin, which either
 * waits for a ping at once or runs a login first and waits after it succeeds. performListener
 * takes the first ping that arrives while waiting_ is set and sends the request, and its callback
 * ends in unPauseAndGoToNextRound. The waiting_ flag also records that this box holds one count on
 * the controller's loading indicator.
 */
#include "platformer/objects/submit_score.h"

#include <jansson.h>

#include <algorithm>

#include "controller/game_controller.h"
#include "core/game_settings.h"
#include "core/utilities.h"
#include "data/data.h"
#include "net/my_char.h"
#include "net/url_escape.h"
#include "platformer/level_session.h"
#include "services/facebook_login.h"
#include "ui/dialog_frame.h"

namespace {

std::string spacesToUnderscores(std::string text)
{
    std::replace(text.begin(), text.end(), ' ', '_');
    return text;
}

// Spaces are replaced before escaping, because percent-encoding would hide them from the
// replacement: "My Hero" is sent as "My_Hero".
std::string queryText(const std::string& text) { return urlEscape(spacesToUnderscores(text)); }

} // namespace

SubmitScore::SubmitScore() { registerListener(); }

SubmitScore::~SubmitScore()
{
    // A login still running must not call back into a box that is gone.
    if (login_) {
        login_->callbackFail = nullptr;
        login_->callbackSuccess = nullptr;
        login_->stopAllActions();
    }
    // Gives back the loading count if the box goes away before its ping arrives. The controller
    // itself may already be gone by then, hence the null check.
    if (waiting_) {
        if (GameController* controller = GameController::getInstance()) controller->decreaseLoading();
    }
}

bool SubmitScore::initWith(LevelSession* session, const std::string& codeText)
{
    session_ = session;
    json_error_t error;
    json_t* code = json_loads(codeText.c_str(), 0, &error);
    // The value is borrowed from code, so its text must be read before json_decref frees the tree.
    // {"round":"7"} gives 7; invalid JSON, a missing key or a plain number such as {"round":7}
    // leaves round_ at -1.
    const json_t* round = json_is_object(code) ? json_object_get(code, "round") : nullptr;
    if (json_is_string(round)) round_ = Utilities::atoi(json_string_value(round));
    if (code) json_decref(code);

    auto dialog = engine::makeRef<DialogFrame>();
    dialog->initWith();
    dialog->setTitle("SYNC SCORE")
        ->createBt(
            "SYNC", BT_CENTER, BT_COLOR_BLUE, [this](DialogFrame*) { checkLogin(); }, 0)
        ->createLineRed()
        ->createTouch()
        ->setText("Sync your score!", 0.38f, 22);
    dialog->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    addChild(dialog);
    dialog_ = dialog.get();
    // Matched by decreasePause in unPauseAndGoToNextRound; closing the box any other way would
    // leave the level paused.
    session_->increasePause();
    return true;
}

void SubmitScore::checkLogin()
{
    GameController* controller = GameController::getInstance();
    if (controller->isLogin()) {
        // Waiting starts before the ping is forced, since performListener ignores a ping that
        // arrives while waiting_ is false.
        startWaiting();
        controller->forcePing();
        return;
    }
    // A second press while a login runs would start a second one beside it.
    if (login_) return;
    // This count belongs to the login and is given back in onLoginFinished, apart from the one
    // startWaiting takes.
    controller->increaseLoading();
    login_ = engine::makeRef<FBLogin>();
    addChild(login_);
    login_->initWith();
    login_->callbackFail = [this](FBLogin* login) { onLoginFinished(login, false); };
    login_->callbackSuccess = [this](FBLogin* login) { onLoginFinished(login, true); };
}

void SubmitScore::onLoginFinished(FBLogin* login, bool succeeded)
{
    login->removeFromParent();
    // Clearing login_ lets the player try again after a failure; while it is set, checkLogin
    // returns without starting a login.
    login_.reset();
    GameController::getInstance()->decreaseLoading();
    // The first ping answer of the new login says the session is ready for the score.
    if (succeeded) startWaiting();
}

void SubmitScore::startWaiting()
{
    // Repeated presses share one wait, so the loading count goes up once and the single decrease
    // in stopWaiting balances it.
    if (waiting_) return;
    waiting_ = true;
    GameController::getInstance()->increaseLoading();
}

void SubmitScore::stopWaiting()
{
    waiting_ = false;
    GameController::getInstance()->decreaseLoading();
}

void SubmitScore::performListener(const TNOTIFICATION& kind, engine::Ref*)
{
    if (kind != NOTIFY_PING || !waiting_) return;
    // Clearing the flag before sending makes later pings pass by, so one wait sends one score.
    stopWaiting();
    processSubmitToServer();
}

std::string SubmitScore::scoreRequestUrl(const std::string& playerId, const std::string& facebookId,
                                         const std::string& playerName, int round, int64_t timeCreate,
                                         long timePlay)
{
    // The game server's paths are kept as it serves them.
    const std::string url = GameSettings::shared().get(setting::kGameServerBaseUrl) +
                            "/varn/create_score_drimo.php?player_id=" + queryText(playerId) +
                            "&fb_id=" + queryText(facebookId) + "&player_name=" + queryText(playerName) +
                            "&round=" + std::to_string(round) + "&time_create=" + std::to_string(timeCreate) +
                            "&time_play=" + std::to_string(timePlay);
    // The player's texts have no spaces left at this point; this pass catches those in the
    // configured base address.
    return spacesToUnderscores(url);
}

// The fields carry no names, so a reader must take them in this order: player id, Facebook id,
// name, round, seconds.
engine::RefPtr<base::Data> SubmitScore::scoreRecord(const MyChar& player, int round, int64_t seconds)
{
    auto record = engine::makeRef<base::Data>();
    record->writeUTF(player.getId());
    record->writeUTF(player.getFb_Id());
    record->writeUTF(player.getUsername());
    record->writeInt32(round);
    record->writeLong64(static_cast<long long>(seconds));
    return record;
}

void SubmitScore::processSubmitToServer()
{
    GameController* controller = GameController::getInstance();
    MyChar* player = controller->getMyChar();
    // A player with neither id cannot be credited, so the request is skipped and the level goes
    // on. One of the two ids is enough to send.
    if (player->getId().empty() && player->getFb_Id().empty()) {
        unPauseAndGoToNextRound();
        return;
    }
    // Counts 60 frames as a second and drops the rest: 1859 frames are sent as 30.
    const long timePlay = static_cast<long>(session_->frameCounter.getValue() / 60);
    const std::string url = scoreRequestUrl(player->getId(), player->getFb_Id(), player->getUsername(), round_,
                                            controller->getServerTime(), timePlay);
    controller->httpRequest(
        this,
        [this](HttpResult*) {
            GameController::getInstance()->pushLog("Synchronized server");
            unPauseAndGoToNextRound();
        },
        url, "", "", true, true);
}

void SubmitScore::unPauseAndGoToNextRound()
{
    // Removing the box from its parent may drop the last reference to it, yet targetMap and the
    // coordinates are read afterwards. This extra reference keeps them alive until the method
    // returns.
    engine::RefPtr<SubmitScore> keep = engine::RefPtr<SubmitScore>::share(this);
    LevelSession* session = session_;
    session->decreasePause();
    removeFromParent();
    // With an empty targetMap the paused level simply resumes where it was.
    if (!targetMap.empty()) session->restart(targetMap, targetX, targetY);
}
