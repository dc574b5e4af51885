/*
 * Carries the hero through a pipe as a small state machine driven by updateEnd: capture on top,
 * walk to the middle, sink, arrive. The pipe is solid through invisible cells, which are opened
 * for the sinking and filled again after a trip within the same map. A trip to another map pauses
 * the session and restarts it at the link, first sending the score if the game is online, the
 * player is logged in and the exit has a round number.
 */
#include "platformer/objects/exit_pipe.h"

#include <jansson.h>

#include <cmath>

#include "controller/game_controller.h"
#include "core/utilities.h"
#include "net/my_char.h"
#include "platformer/level_session.h"
#include "platformer/objects/object_picture.h"
#include "platformer/objects/submit_score.h"

bool ExitPipe::initWith(DormantObject*, LevelSession* session)
{
    const CatalogueEntry& d = getData();
    const float s = static_cast<float>(session->getMap()->getSizeTile());
    setContentSize(engine::Size(d.w * s, d.h * s));
    auto picture = createObjectPicture(d);
    picture->setAnchorPoint(engine::Vec2(0.5f, 0));
    picture->setPosition(getContentSize().width / 2, 1);
    addChild(picture);
    fillTile(session);
    json_error_t error;
    if (json_t* code = json_loads(codeText.c_str(), 0, &error)) {
        const json_t* round = json_object_get(code, "round");
        // The round counts only when written as a JSON string. Without it round_ stays 0, and the
        // round_ >= 1 test later keeps the score from being sent.
        if (json_is_string(round)) round_ = Utilities::atoi(json_string_value(round));
        json_decref(code);
    }
    return true;
}

void ExitPipe::fillTile(LevelSession* session)
{
    MapData* map = session->getMap();
    const CatalogueEntry& d = getData();
    // Only empty cells are turned solid, and clearTile turns back only invisible ones, so real
    // ground inside the footprint survives both.
    for (int y = getTileY(); y < getTileY() + d.h; ++y)
        for (int x = getTileX(); x < getTileX() + d.w; ++x)
            if (map->getTileIdData(x, y) == TileData::kEmpty) map->setTileIdData(x, y, TileData::kInvisibleSolid);
}

void ExitPipe::clearTile(LevelSession* session)
{
    MapData* map = session->getMap();
    const CatalogueEntry& d = getData();
    for (int y = getTileY(); y < getTileY() + d.h; ++y)
        for (int x = getTileX(); x < getTileX() + d.w; ++x)
            if (map->getTileIdData(x, y) == TileData::kInvisibleSolid) map->setTileIdData(x, y, TileData::kEmpty);
}

void ExitPipe::updateEnd(LevelSession* session)
{
    // The arrived state has no branch and falls through to the capture test like the waiting one.
    // A same-map pipe can therefore be used again, while after an exit to another map the hero's
    // control is still off and stops a second capture.
    if (state_ == kCentering) {
        moveToCenter(session);
        return;
    }
    if (state_ == kSinking) {
        failDown(session);
        return;
    }
    Character* hero = session->getHero();
    const float left = getPositionX();
    const float right = left + getContentSize().width;
    const float top = getPositionY() + getContentSize().height;
    const float heroX = hero->getPositionX();
    // Capture needs a living, controllable hero on the ground, his feet exactly at the pipe's top
    // and his whole width over it. The left edge is tested with this frame's speed added, so a
    // hero about to step off that side is not taken.
    if (hero->dead || hero->groundCounter < 1 || !hero->control || heroX + hero->speedX < left ||
        heroX + hero->getContentSize().width > right || hero->getPositionY() != top)
        return;
    hero->control = false;
    hero->speedX = 0;
    state_ = kCentering;
    if (!isSameMap()) session->visibleAllBt();
}

void ExitPipe::moveToCenter(LevelSession* session)
{
    Character* hero = session->getHero();
    // Both centres are cut to whole points and a band of two points either side counts as the
    // middle. With the pipe at 100, a hero at 103 walks left, one at 97 walks right, and 98 to 102
    // stops him. At one point a frame he cannot step over the band.
    const int d = static_cast<int>(std::trunc(getPositionX() + getContentSize().width / 2));
    const int e = static_cast<int>(std::trunc(hero->getPositionX() + hero->getContentSize().width / 2));
    if (d + 2 < e) {
        hero->speedX = -1;
        hero->setFace(0);
    } else if (e >= d - 2) {
        // Opens the floor under the hero; with the cells still solid he would stay standing on top
        // and never sink.
        clearTile(session);
        hero->speedX = 0;
        state_ = kSinking;
    } else {
        hero->speedX = 1;
        hero->setFace(1);
    }
}

void ExitPipe::failDown(LevelSession* session)
{
    Character* hero = session->getHero();
    // Waits for an exact match, so the hero has to come to rest level with the pipe's base for the
    // trip to go on.
    if (hero->getPositionY() != getPositionY()) return;
    if (isSameMap()) {
        const float s = static_cast<float>(session->getMap()->getSizeTile());
        hero->control = true;
        hero->setPosition(linkTileX * s, linkTileY * s);
        // Done after the hero has been moved away, so the cells do not turn solid around him.
        fillTile(session);
        state_ = kArrived;
        return;
    }
    session->increasePause();
    // Has to be stored before either way out below, since goToNextRound does nothing without it.
    session_ = session;
    state_ = kArrived;
    GameController* controller = GameController::getInstance();
    const bool loggedIn = controller && !controller->getMyChar()->getId().empty();
    if (loggedIn && mode_ == LevelSession::kModeOnline && round_ >= 1) {
        processSubmitToServer();
        return;
    }
    goToNextRound();
}

void ExitPipe::processSubmitToServer()
{
    GameController* controller = GameController::getInstance();
    MyChar* player = controller->getMyChar();
    // Frames become whole seconds at 60 a second, rounded down: 3599 frames count as 59.
    const long timePlay = static_cast<long>(session_->frameCounter.getValue() / 60);
    const std::string url = SubmitScore::scoreRequestUrl(player->getId(), player->getFb_Id(), player->getUsername(),
                                                         round_, controller->getServerTime(), timePlay);
    const int round = round_;
    controller->httpRequest(
        this,
        [this, round](HttpResult* result) {
            if (result->success && (result->responseBody == "1" || result->responseBody == " 1"))
                LevelSession::SHOW_NEWSCORE(round, 0);
            // Outside the success test on purpose: the session is paused, and a failed request
            // must still lead on to the next map.
            goToNextRound();
        },
        url, "", "", true, true);

    controller->sendDataToServer(kDataResponseSubmitScore, SubmitScore::scoreRecord(*player, round_, timePlay).get());
}

void ExitPipe::goToNextRound()
{
    if (session_) session_->restart(linkMap, linkTileX, linkTileY);
}
