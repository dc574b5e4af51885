/*
 * Runs one level from loading to its end: the map is read, the hero is put in it, and each
 * unpaused frame moves the live objects, the hero, the camera and the changed tiles on in a fixed
 * order. Placed objects near the camera are taken out of the map and turned into live ones, and
 * those left behind are written back, so an object is held by the map or by liveObjects_. A retry
 * does not rewind the session. It loads a fresh one, which gets the running totals and callbacks
 * and takes this one's place in the scene through takeOver.
 */
#include "platformer/level_session.h"

#include <algorithm>
#include <cmath>

#include "controller/game_controller.h"
#include "core/string_in_game.h"
#include "core/utilities.h"
#include "data/file_store.h"
#include "data/token.h"
#include "engine/actions/actions_instant.h"
#include "engine/actions/actions_interval.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/event_listener.h"
#include "engine/log.h"
#include "engine/scene/director.h"
#include "engine/sprites/layer_color.h"
#include "platformer/camera_framing.h"
#include "platformer/level_sounds.h"
#include "platformer/map_dialog.h"
#include "platformer/objects/level_object_factory.h"
#include "platformer/objects/rail_plank.h"
#include "platformer/session_dialog.h"
#include "platformer/world_look.h"
#include "ui/back_key.h"

namespace {

// Rounds down, not towards zero, so points left of or below the map get negative cells: with
// 32-point cells, -5 gives cell -1, where a plain cast would give 0.
int cellOf(float v, int s) { return static_cast<int>(std::floor(v / static_cast<float>(s))); }

} // namespace

LevelSession::LevelSession() = default;

LevelSession::~LevelSession()
{
    // Registration comes near the end of opening, so a session whose level failed to load has
    // nothing to undo here.
    if (isRegistered()) unRegisterListener();
}

// --- opening --------------------------------------------------------------------------------

void LevelSession::setLastScreen(engine::Node* screen) { lastScreen_ = engine::RefPtr<engine::Node>::share(screen); }

// A start cell of -1,-1 means the map's own start object. The result is false when the file cannot
// be read or played.
bool LevelSession::initWith(engine::Node* lastScreen, const engine::Size& size, const std::string& mapName, int startX,
                            int startY, const std::string& mapOwner)
{
    setLastScreen(lastScreen);
    mapName_ = mapName;
    // The save point begins as the start cell, so a retry before any save goes back to where this
    // session began.
    startX_ = saveX_ = startX;
    startY_ = saveY_ = startY;
    mapOwner_ = mapOwner;
    setContentSize(size);
    if (!mapOwner_.empty()) {
        // Maps of other players come from the game server, which this build does not reach: the
        // answer is the one for a file that did not arrive.
        engine::log("LevelSession: server map %s.%s is not available", mapOwner_.c_str(), mapName_.c_str());
        if (onLoadFailed) {
            onLoadFailed(this);
        } else {
            removeFromParent();
            showMapErrorDialog("RUN ERROR", "File not found.");
        }
        // True although no level was opened: the failure has already been reported, and after a
        // false restart would close the old session a second time.
        return true;
    }
    engine::RefPtr<base::Data> data;
    // In rounds mode the name is looked up under map/; in the other modes it is passed on as it
    // stands.
    if (sessionMode_ == kModeRounds)
        data = engine::makeRef<base::Data>("map/" + mapName_, true, base::token::kLevelFileSeed, true,
                                           engine::FileKind::Level);
    else
        data = engine::makeRef<base::Data>(mapName_, true, base::token::kLevelFileSeed, false, engine::FileKind::Level);
    return loadData(data.get(), mapName_);
}

// Keeps the level just read under kCacheMapName, from where restart can reload a map that has an
// owner. A failed write is logged and the level still opens.
void LevelSession::saveCacheCopy(const base::Data& data)
{
    auto copy = engine::makeRef<base::Data>(data.getRaw(), data.getLenght());
    // The sum is worked out before writeInt32 runs, so it covers the level's bytes and not itself.
    copy->writeInt32(copy->getsum(base::token::kLevelFileSeed));
    // A retry, or the next try of the same level, finds its copy there already; writing it again
    // would wait for the disk to confirm the write every time a level opens.
    const auto saved = base::getFileData(kCacheMapName, "rb", false, engine::FileKind::Level);
    const unsigned char* bytes = copy->getRaw();
    // The sizes are compared first because std::equal reads as many bytes from the copy as the
    // saved file holds, and a longer file would take it past the end.
    if (saved && saved->size() == size_t(copy->getLenght()) && std::equal(saved->begin(), saved->end(), bytes)) return;
    const auto path = base::file_store::writablePathFor(kCacheMapName, "saveCacheCopy");
    std::string why;
    // The level it copies is still where it came from, so the copy does not wait for the disk.
    if (path &&
        !base::file_store::replaceAtomically(*path, bytes, size_t(copy->getLenght()), &why,
                                             base::file_store::Durability::Rebuildable))
        engine::log("LevelSession: the level copy %s was not written: %s", kCacheMapName, why.c_str());
}

// Both checks of the map come before map_ is set and before listeners or controls exist, so a
// false leaves no half-built level behind.
bool LevelSession::loadData(base::Data* data, const std::string& mapName)
{
    mapName_ = mapName;
    buildBackgrounds();

    auto map = engine::makeRef<MapData>();
    map->setDrawDebug(false);
    map->setIsOrderBack(true);
    map->setIsPlaying(true);
    map->setGroundFolder(lookOfLevel(mapName_).groundFolder);
    if (!map->loadData2(data)) return false;
    // A level opened from the cache copy is not copied onto itself.
    if (mapName_ != kCacheMapName) saveCacheCopy(*data);
    if (!map->checkCanRuning()) return false;
    map_ = map;
    map_->setScale(kMapScale);
    addChild(map_, -3);
    // A retry needs a map to go back to even when no save point was reached. On a restart,
    // takeOver later replaces this with the name that was asked for.
    if (saveMap_.empty()) saveMap_ = map_->getNameFile();

    placeHero();

    auto touches = engine::EventListenerTouchAllAtOnce::create();
    touches->onTouchesBegan = [this](const std::vector<engine::Touch*>& t, engine::Event*) { onTouchesBegan(t); };
    touches->onTouchesMoved = [this](const std::vector<engine::Touch*>& t, engine::Event*) { onTouchesMoved(t); };
    touches->onTouchesEnded = [this](const std::vector<engine::Touch*>& t, engine::Event*) { onTouchesEnded(t); };
    // Cancelled touches share the handler of ended ones; otherwise a finger the system takes away
    // would never count as lifted.
    touches->onTouchesCancelled = [this](const std::vector<engine::Touch*>& t, engine::Event*) { onTouchesEnded(t); };
    auto keys = engine::EventListenerKeyboard::create();
    keys->onKeyPressed = [this](engine::KeyCode k, engine::Event*) { onKeyPressed(k); };
    keys->onKeyReleased = [this](engine::KeyCode k, engine::Event*) { onKeyReleased(k); };
    if (auto* dispatcher = engine::Director::getInstance().getEventDispatcher()) {
        dispatcher->addEventListenerWithSceneGraphPriority(touches, this);
        dispatcher->addEventListenerWithSceneGraphPriority(keys, this);
        listenForBack(this, [this] { pauseMenu_ ? closePauseMenu() : openPauseMenu(); });
    }

    buildControls();
    buildBackAndRestart();
    // Factor 1 moves the view the whole way at once instead of gliding there. It needs the hero in
    // place, and it creates the camera nodes that getCameraRect reads.
    displayCamera(1);

    const engine::Size screen = getContentSize();
    // The white layer reaches one screen beyond the map on every side: for a map 4000 wide and a
    // screen 800 wide it is 5600 wide and starts at -800.
    auto flash =
        engine::LayerColor::create(engine::Color4B(255, 255, 255, 255), map_->getContentSize().width + 2 * screen.width,
                                   map_->getContentSize().height + 2 * screen.height);
    flash->setPosition(-screen.width, -screen.height);
    map_->addChild(flash, 5);
    flash->runAction(engine::Sequence::create({engine::FadeOut::create(1), engine::RemoveSelf::create()}));

    buildHud();
    // Comes last because onLoaded may put this session into the scene at once, so the camera,
    // controls and HUD have to be ready.
    openLoadedSession();
    return true;
}

void LevelSession::placeHero()
{
    hero_ = engine::makeRef<Character>();
    hero_->initWith(engine::Size(26, 53));
    hero_->setOnDeath([this] {
        ++deaths;
        level_sounds::heroDeath();
        // A lost life is a pause in the play: the moment a banner may show.
        if (GameController* controller = GameController::getInstance()) controller->showAds();
    });
    map_->addChild(hero_, 1);
    const float s = static_cast<float>(map_->getSizeTile());
    // Both coordinates must be -1 to choose the start object; any other pair is taken as a cell.
    // The hero stands one point in from the cell's lower left corner.
    if (startX_ == -1 && startY_ == -1) {
        DormantObject* start = map_->findTileObjByKey("start");
        hero_->setPosition(s * start->getTileX() + 1, s * start->getTileY() + 1);
        // Its cell has been read by now, and left in the map it would be found by getObjDynamic
        // like other placed objects.
        map_->removeTileObj(start);
    } else {
        hero_->setPosition(s * startX_ + 1, s * startY_ + 1);
    }
}

void LevelSession::openLoadedSession()
{
    // On a restart this call is takeOver, which sets the save point, frame counter and callbacks.
    // They have to be in place before updates are scheduled.
    if (onLoaded) onLoaded(this);
    if (lastScreen_) {
        lastScreen_->setVisible(false);
        Utilities::pauseAllInNode(lastScreen_.get());
    }
    if (touchControlsShown_)
        for (engine::Node* button : {static_cast<engine::Node*>(leftButton_), static_cast<engine::Node*>(rightButton_),
                                     static_cast<engine::Node*>(jumpButton_)})
            button->runAction(
                engine::Sequence::create({engine::DelayTime::create(0.5f), engine::FadeTo::create(1, kTouchOpacity)}));
    if (!title_.empty()) showTitleCard();
    registerListener();
    scheduleUpdate();
    // A round opened from the map starts on its world's tune; a restart carries the one playing.
    level_sounds::playMusic(musicPath_.empty() ? lookOfLevel(mapName_).music : musicPath_);
    level_sounds::appear();
}

void LevelSession::clickBack()
{
    // The callback or the removal may drop the last other reference, so this one keeps the session
    // alive until the method returns.
    engine::RefPtr<LevelSession> keep = engine::RefPtr<LevelSession>::share(this);
    if (onClosed) onClosed(this);
    removeFromParent();
}

// --- per frame ------------------------------------------------------------------------------

void LevelSession::update(float)
{
    // Pauses are counted because they can overlap, such as a restart while the app is in the
    // background; frames run again once the count is back to zero.
    if (pauseCount_ > 0) return;
    engine::RefPtr<LevelSession> keep = engine::RefPtr<LevelSession>::share(this);

    if (input_.jumpTouch != HeroInput::kNoTouch) {
        // A claimed jump finger is let go after about a third of a second: the age climbs from 0
        // to 20 in twenty frames, and the next frame finds it above 19.
        if (jumpTouchAge_ > 19) {
            dropJumpTouch();
            jumpTouchAge_ = 0;
        } else {
            ++jumpTouchAge_;
        }
    }

    // Objects already flagged as removed still get this call while they are in the list. Going by
    // index keeps the loop valid should a call append to the list.
    for (size_t i = 0; i < liveObjects_.size(); ++i) liveObjects_[i]->updateBegin(this);

    if (hero_->dead) {
        // A dead hero drops straight through the tiles, with no collision and no sideways
        // movement. From rest the fall reaches its limit of 8 points a frame on the 27th frame.
        hero_->speedY = std::max(hero_->speedY - 0.3f, -8.f);
        hero_->setPositionY(hero_->getPositionY() + hero_->speedY);
    } else {
        updateCharacter();
    }

    // Each frame covers a twentieth of the remaining distance: 100 points away moves 5, then 4.75.
    // The view has to move before updateEndObjDynamic, which measures from it.
    displayCamera(0.05f);
    updateEndObjDynamic();

    if (!hero_->dead) {
        const int s = map_->getSizeTile();
        const engine::Vec2 p = hero_->getPosition();
        const engine::Size box = hero_->getContentSize();
        const engine::Vec2 corners[] = {p, p + engine::Vec2(box.width, 0), p + engine::Vec2(0, box.height),
                                        p + engine::Vec2(box.width, box.height)};
        // A corner inside a filled tile after all movement means the hero was squeezed into the
        // grid. The break keeps it to one death call when several corners are caught.
        for (const engine::Vec2& c : corners)
            if (map_->getTileIdData(cellOf(c.x, s), cellOf(c.y, s)) != TileData::kEmpty) {
                hero_->death();
                break;
            }
    }

    // Without control the held keys do not count, and the direction comes from the speed; a speed
    // of zero is passed as left.
    if (hero_->control) hero_->disPlayAnimation(isLeftHeld(), isRightHeld());
    else hero_->disPlayAnimation(hero_->speedX <= 0, hero_->speedX > 0);
    if (pauseCount_ > 0) hero_->pauseSounds();

    // Tiles and objects come in after this frame's movement, so a rebuilt tile first meets the
    // hero, and a new object gets its first updateBegin, on the next frame.
    checkRebuildTile();
    getObjDynamic();

    if (hero_->dead) {
        // Zero is reached once. The -1 set below keeps later decrements from meeting it again, and
        // the added pause holds the level still behind the dialog.
        if (--hero_->deathCountdown == 0) {
            restart();
            hero_->deathCountdown = -1;
            increasePause();
        }
    }

    // Sixty frames make a second and the division drops the rest, so 150 frames show as 2 seconds.
    // Frames after a death count, paused ones do not.
    ++frameCounter;
    if (timerLabel_) {
        timeDisplay_.setSecondFull(frameCounter.getValue() / 60);
        timerLabel_->setString(timeDisplay_.getString2());
    }
    if (farBack_) farBack_->updateWith(map_->getPositionX());
    if (nearBack_) nearBack_->updateWith(map_->getPositionX());
}

void LevelSession::updateCharacter()
{
    // The held directions and the frame number are refreshed here; the jump fields of input_ carry
    // over from frame to frame.
    input_.left = isLeftHeld();
    input_.right = isRightHeld();
    input_.frame = static_cast<int>(frameCounter.getValue());
    hero_motion::updateCharacter(*hero_, *this, input_);
}

void LevelSession::beforeCharMove()
{
    // Reached through the hero's movement, which update skips for a dead hero, so objects do not
    // get this call while he falls.
    for (size_t i = 0; i < liveObjects_.size(); ++i) liveObjects_[i]->updateBeforeCharMove(this);
}

void LevelSession::playJumpSound(bool small)
{
    if (small) level_sounds::miniJump();
    else level_sounds::jump();
}

void LevelSession::setJumpMarkerShown(bool shown)
{
    if (jumpMarker_) jumpMarker_->setVisible(shown);
}

void LevelSession::dropJumpTouch()
{
    // The used mark goes along with its finger; left behind, it would make a later touch with the
    // same id look as if it had already jumped.
    if (input_.usedJumpTouch == input_.jumpTouch) input_.usedJumpTouch = HeroInput::kNoTouch;
    input_.jumpTouch = HeroInput::kNoTouch;
    setJumpMarkerShown(false);
}

// --- camera -----------------------------------------------------------------------------------

void LevelSession::displayCamera(float factor)
{
    // The view stays where the hero died, so he falls out of it.
    if (hero_->dead) return;
    const engine::Vec2 heroPos = hero_->getPosition();
    // A target of -1,-1 means none has been set yet. On the ground the target is the hero. In the
    // air it follows him sideways, and its height stays until he is more than 136 points from it:
    // after a jump from 200, a height of 330 leaves it alone and 337 starts the vertical follow,
    // which lasts until he lands.
    if ((cameraTarget_.x == -1 && cameraTarget_.y == -1) || hero_->groundCounter > 0) {
        cameraTarget_ = heroPos;
        verticalFollow_ = false;
    } else if (!verticalFollow_) {
        cameraTarget_.x = heroPos.x;
        if (std::fabs(heroPos.y - cameraTarget_.y) > 136) {
            verticalFollow_ = true;
            cameraTarget_ = heroPos;
        }
    } else {
        cameraTarget_ = heroPos;
    }
    engine::Vec2 focusInMap = cameraTarget_ + engine::Vec2(hero_->getContentSize().width / 2, 0);
    // Any movement, or leaving the ground, starts the count again from 0.
    heroStillFrames_ = hero_->groundCounter > 0 && heroPos == lastHeroPosition_ ? heroStillFrames_ + 1 : 0;
    lastHeroPosition_ = heroPos;
    // The target is in map points, so the screen size is divided by the scale to match before the
    // lean is worked out.
    if (heroStillFrames_ >= kStillFramesBeforeLeaning)
        focusInMap += leanTowardAwaitedPlatform(
            focusInMap, engine::Size(getContentSize().width / kMapScale, getContentSize().height / kMapScale),
            platformsAround());
    // From here on the numbers are in the session's coordinates, with the map's scale and position
    // applied.
    engine::Vec2 focus = map_->getNodeToParentTransform().apply(focusInMap);
    const engine::Vec2 centre(getContentSize().width / 2, getContentSize().height / 2);
    const float s = static_cast<float>(map_->getSizeTile()) * kMapScale;
    const engine::Size mapSize(s * static_cast<float>(map_->getCountX()), s * static_cast<float>(map_->getCountY()));
    const engine::Vec2 mapPos =
        keepMapInView(map_->getPosition() + (centre - focus) * factor, mapSize, getContentSize());
    map_->setPosition(mapPos);

    // Turns the map's position back into map points: at a scale of 0.5, a map at -300 shows its
    // content from 600 onwards.
    const engine::Vec2 origin = -mapPos / kMapScale;
    // The nodes are children of the map, so their position and size can be compared directly with
    // those of the objects.
    if (!cameraNode_) {
        for (engine::Node** slot : {&cameraNode_, &cameraNode2_}) {
            auto camera = engine::Node::create();
            camera->setAnchorPoint(engine::Vec2(0, 0));
            camera->setContentSize(
                engine::Size(getContentSize().width / kMapScale, getContentSize().height / kMapScale));
            *slot = camera.get();
            map_->addChild(camera);
        }
    }
    cameraNode_->setPosition(origin);
    cameraNode2_->setPosition(origin);

    if (!snow_) {
        auto snow = engine::ParticleSystem::create("particle/snow.plist");
        if (snow) {
            snow->setPosVar(engine::Vec2(getContentSize().width, getContentSize().height));
            snow->setPositionType(engine::ParticleSystem::PositionType::GROUPED);
            snow_ = snow.get();
            map_->addChild(snow, 3);
        }
    }
    if (snow_) snow_->setSourcePosition(-mapPos);
}

// Live planks are known by their type. Sleeping ones have no node, so they are known by catalogue
// key and take their size from the RailPlank constants.
std::vector<engine::Rect> LevelSession::platformsAround() const
{
    std::vector<engine::Rect> platforms;
    for (const LevelObjectPtr& live : liveObjects_)
        if (dynamic_cast<const RailPlank*>(live.get()))
            platforms.emplace_back(live->getPosition(), live->getContentSize());
    // A plank that went out of sight sleeps where it was; the camera looks for it too, and
    // wakes it by showing it.
    if (!cameraNode_) return platforms;
    std::vector<TileObjPtr> sleeping;
    const engine::Rect around = grownCamera(kPlatformSearchTiles);
    map_->findTileObjInRect(around.origin, around.size, sleeping);
    for (const TileObjPtr& placed : sleeping)
        if (placed->getData().key == "brick" || placed->getData().key == "brick2")
            platforms.emplace_back(placedPosition(*placed), engine::Size(RailPlank::kWidth, RailPlank::kHeight));
    return platforms;
}

// An object put back where it had drifted to carries its own offset from the cell; others use the
// catalogue's. putBack computes its offsets to match: cell 3 with 32-point tiles and offset 10
// gives 106 again.
engine::Vec2 LevelSession::placedPosition(const DormantObject& placed) const
{
    const float s = static_cast<float>(map_->getSizeTile());
    const engine::Vec2 corner(s * placed.getCellX(), s * placed.getCellY());
    if (placed.isPlacedByPosition())
        return corner + engine::Vec2(static_cast<float>(placed.getOffsetX()), static_cast<float>(placed.getOffsetY()));
    return corner +
        engine::Vec2(static_cast<float>(placed.getData().pos_x), static_cast<float>(placed.getData().pos_y));
}

engine::Rect LevelSession::getCameraRect() const
{
    // Before the first displayCamera there is no view, and the rectangle is empty.
    if (!cameraNode_) return {};
    return engine::Rect(cameraNode_->getPosition(), cameraNode_->getContentSize());
}

engine::Rect LevelSession::getReadableArea() const
{
    engine::Rect view = getCameraRect();
    // The origin is the lower left corner, so cutting the height takes the HUD's band off the top.
    view.size.height -= kHudBand / kMapScale;
    return view;
}

engine::Rect LevelSession::grownCamera(int tiles) const
{
    engine::Rect r = getCameraRect();
    // The margin is added on both sides: 2 tiles of 32 points widen the view by 128.
    const float g = static_cast<float>(tiles * map_->getSizeTile());
    return engine::Rect(r.origin.x - g, r.origin.y - g, r.size.width + 2 * g, r.size.height + 2 * g);
}

// --- coins, bricks, save points ---------------------------------------------------------------

void LevelSession::checkCoin()
{
    const int s = map_->getSizeTile();
    const engine::Vec2 p = hero_->getPosition();
    const float w = hero_->getContentSize().width;
    const float h = hero_->getContentSize().height;
    // The points lie 10 inside the box, so brushing a coin with the hero's edge does not take it.
    // For a box of 26 by 53 they are at x 10 and 16, y 10 and 43.
    const engine::Vec2 points[] = {p + engine::Vec2(10, 10), p + engine::Vec2(w - 10, 10), p + engine::Vec2(10, h - 10),
                                   p + engine::Vec2(w - 10, h - 10)};
    bool changed = false;
    bool gainedLife = false;
    for (const engine::Vec2& point : points) {
        int x = cellOf(point.x, s);
        int y = cellOf(point.y, s);
        if (map_->getTileIdDataTrue(x, y) != TileData::kCoin) continue;
        // Emptied as soon as it is counted, so a second point in the same cell does not count the
        // coin twice.
        map_->setTileIdData(x, y, TileData::kEmpty);
        ++coins;
        changed = true;
        if (coins >= kCoinsPerLife) {
            ++lives;
            coins -= kCoinsPerLife;
            gainedLife = true;
        }
    }
    if (changed) refreshCoinLabel();
    if (gainedLife) {
        refreshLivesLabel();
        showLifeGained();
    }
}

void LevelSession::showLifeGained()
{
    auto life = engine::Sprite::createWithSpriteFrameName("life.png");
    life->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    life->setPosition(hero_->getPositionX() + hero_->getContentSize().width / 2,
                      hero_->getPositionY() + hero_->getContentSize().height + 50);
    map_->addChild(life, 4);
    // The fade ends after 1.2 seconds and the jump after 0.8; the sprite is removed when both are
    // over.
    life->runAction(engine::Sequence::create(
        {engine::Spawn::create(
             {engine::JumpBy::create(0.8f, engine::Vec2(0, 10), 30, 1),
              engine::Sequence::create({engine::DelayTime::create(0.4f), engine::FadeOut::create(0.8f)})}),
         engine::RemoveSelf::create()}));
    level_sounds::notification();
}

void LevelSession::setEmptyTile(int x, int y)
{
    // Tiles other than bricks stay as they are, so a caller need not check the cell first.
    if (map_->getTileIdData(x, y) == TileData::kBrick) map_->setTileIdData(x, y, TileData::kEmpty);
}

void LevelSession::saveCharAt(const std::string& mapName, int x, int y)
{
    // The tune is kept with the place, so a retry resumes the music that was playing at the save
    // point.
    saveMap_ = mapName;
    saveX_ = x;
    saveY_ = y;
    musicPath_ = level_sounds::currentMusic();
    if (onSaved) onSaved(this);
}

void LevelSession::addTileRestorer(int id, int column, int row)
{
    // checkRebuildTile asks the entry every frame whether it is done, then writes the id back into
    // the cell.
    auto wait = engine::makeRef<TileDynamicWait>();
    wait->initWith(id, column, row);
    tileRestorers_.push_back(wait);
}

// --- live objects -----------------------------------------------------------------------------

void LevelSession::getObjDynamic()
{
    // Objects wake within one tile of the view and leave beyond two, so one at the edge does not
    // switch to and fro as the camera moves slightly.
    const engine::Rect activation = grownCamera(1);
    std::vector<TileObjPtr> found;
    map_->findTileObjInRect(activation.origin, activation.size, found);
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        TileObjPtr placed = *it;
        // Out of the map first, so the next frame's search cannot find it again beside its live
        // object.
        map_->removeTileObj(placed.get());
        LevelObjectPtr live = LevelObjectFactory::shared().create(*placed, *this);
        if (!live) continue;
        // Links, text, entry and position are set before initWith, which may read them. The saved
        // status is loaded after it, so that it has the last word.
        live->linkMap = placed->getLinkMap();
        live->linkTileX = placed->getLinkTileX();
        live->linkTileY = placed->getLinkTileY();
        live->codeText = placed->getCodeText();
        live->setDataBegin(placed->getData(), placed->getTileX(), placed->getTileY());
        map_->addChild(live, placed->getData().zOrder + 1);
        live->setPosition(placedPosition(*placed));
        live->initWith(placed.get(), this);
        liveObjects_.push_back(live);
        if (base::Data* status = placed->getDataForSave()) live->loadStatus(status);
    }
    map_->displayTiles(activation.origin, activation.size);
}

// With atAnchor the object returns to its first cell, and neither its position nor its status is
// kept.
void LevelSession::putBack(LevelObject* live, bool atAnchor)
{
    const int s = map_->getSizeTile();
    int cellX = live->getTileX();
    int cellY = live->getTileY();
    if (!atAnchor && live->keepPosition) {
        // The cell is held inside the map while the offset may point outside it: with 32-point
        // tiles, x = -10 becomes cell 0 with offset -10, which placedPosition turns back into -10.
        cellX = std::clamp(cellOf(live->getPositionX(), s), 0, map_->getCountX() - 1);
        cellY = std::clamp(cellOf(live->getPositionY(), s), 0, map_->getCountY() - 1);
    }
    DormantObject* placed = map_->addTileObj(cellX, cellY, live->getData());
    if (!placed) return;
    // The anchor is stored apart from the cell, so an object that has wandered still knows where
    // it belongs.
    placed->setTile(live->getTileX(), live->getTileY());
    placed->setLinkMap(live->linkMap);
    placed->setLinkTile(live->linkTileX, live->linkTileY);
    placed->setCodeText(live->codeText);
    if (atAnchor) return;
    if (live->keepPosition)
        placed->setPlacedAtOffset(static_cast<int>(live->getPositionX() - static_cast<float>(cellX * s)),
                                  static_cast<int>(live->getPositionY() - static_cast<float>(cellY * s)));
    if (live->keepStatus) live->saveStatus(placed->newDataForSave());
}

void LevelSession::updateEndObjDynamic()
{
    const engine::Rect keep = grownCamera(2);
    const int s = map_->getSizeTile();
    // Going backwards, an erase moves only entries that have already been visited.
    for (size_t i = liveObjects_.size(); i-- > 0;) {
        // This reference keeps the object alive through removeFromParent and the erase.
        LevelObjectPtr live = liveObjects_[i];
        if (!live->removed) live->updateEnd(this);
        bool leaves;
        if (live->removed) {
            // A finished object stays in the list until its anchor is out of range, so one that
            // returns does not reappear in sight.
            leaves = !live->beginIntersectsCamera(keep, s);
            if (leaves && live->returnWhenRemoved) putBack(live.get(), true);
        } else {
            // Both boxes must be out of range: the object may be put back at its anchor, and with
            // the anchor in view it would wake again at once.
            leaves =
                !live->stayActive && !live->beginIntersectsCamera(keep, s) && !live->currentIntersectsCamera(keep, s);
            if (leaves) putBack(live.get(), false);
        }
        if (!leaves) continue;
        live->willBeRemove(this);
        live->removeFromParent();
        liveObjects_.erase(liveObjects_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void LevelSession::checkRebuildTile()
{
    for (size_t i = tileRestorers_.size(); i-- > 0;) {
        TileDynamicWait* wait = tileRestorers_[i].get();
        wait->updateEnd(this, cameraNode_);
        if (!wait->isDone()) continue;
        map_->setTileIdData(wait->getColumn(), wait->getRow(), static_cast<int8_t>(wait->getId()));
        tileRestorers_.erase(tileRestorers_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// --- death, retry and going to a map ----------------------------------------------------------

void LevelSession::restart()
{
    // The life is taken before the dialog, so its text shows what is left: from 3 the player reads
    // x 2. A death at 0 lives ends the game, and the dialog offers only the way back.
    if (lives > 0) {
        --lives;
        refreshLivesLabel();
        const std::string text = StringInGame::sharedStringInGame()->format("Norrik x %d", lives.getValue());
        if (GameController* controller = GameController::getInstance()) controller->showAds();
        showSessionDialog(this, {"Failed", text, 0.45f, 32, {{"Retry", BT_CENTER, BT_COLOR_GREEN, [this] {
                                                                  restart(saveMap_, saveX_, saveY_);
                                                              }}}});
        return;
    }
    showSessionDialog(this,
                      {"Game Over",
                       "Good Games, Well Played\nTry again in other time",
                       0.45f,
                       28,
                       {{"Back", BT_CENTER, BT_COLOR_GREEN, [this] { clickBack(); }}}});
}

void LevelSession::restart(const std::string& mapName, int x, int y)
{
    // A session out of the scene has been closed or replaced, so a second call does nothing.
    if (!getParent()) return;
    engine::RefPtr<LevelSession> keep = engine::RefPtr<LevelSession>::share(this);
    // In rounds mode, going to a map other than the saved one means the round is over, and the
    // owner hears of it through onFinished.
    if (sessionMode_ == kModeRounds && mapName != saveMap_) {
        if (onFinished) onFinished(this);
        return;
    }
    // Stops this level while the next one loads; onLoadFailed gives the pause back.
    increasePause();
    auto fresh = engine::makeRef<LevelSession>();
    fresh->coins = coins.getValue();
    fresh->lives = lives.getValue();
    fresh->deaths = deaths;
    fresh->assisted = assisted;
    // Must be set before initWith, which chooses the file's path by it.
    fresh->sessionMode_ = sessionMode_;
    fresh->musicPath_ = musicPath_;
    // Runs inside initWith, so by the time that returns true for a loaded level the exchange is
    // done.
    fresh->onLoaded = [this, mapName, x, y](LevelSession* loaded) { takeOver(loaded, mapName, x, y); };
    fresh->onLoadFailed = [this](LevelSession*) {
        decreasePause();
        clickBack();
    };
    bool opened;
    // The same map of another player is reloaded from the cache copy. The empty owner makes
    // initWith read a file instead of reporting the map as unavailable.
    if (!mapOwner_.empty() && map_->getNameFile() == mapName) {
        opened = fresh->initWith(lastScreen_.get(), getContentSize(), kCacheMapName, x, y, "");
        if (opened) fresh->mapOwner_ = mapOwner_;
    } else {
        opened = fresh->initWith(lastScreen_.get(), getContentSize(), mapName, x, y, mapOwner_);
    }
    // A false means neither callback has run, so the old session has to be closed here.
    if (!opened) {
        engine::log("LevelSession: restart into %s failed", mapName.c_str());
        clickBack();
    }
}

void LevelSession::takeOver(LevelSession* fresh, const std::string& mapName, int x, int y)
{
    engine::RefPtr<LevelSession> keep = engine::RefPtr<LevelSession>::share(this);
    fresh->mapOwner_ = mapOwner_;
    // Replaces the name that loadData took from the map, so the next retry asks for the map under
    // the same name as this one.
    fresh->saveMap_ = mapName;
    fresh->saveX_ = x;
    fresh->saveY_ = y;
    // The clock runs on over retries.
    fresh->frameCounter = frameCounter.getValue();
    fresh->onSaved = onSaved;
    fresh->onClosed = onClosed;
    fresh->onReplaced = onReplaced;
    fresh->onFinished = onFinished;
    if (engine::Node* parent = getParent()) parent->addChild(fresh, getLocalZOrder());
    lastScreen_.reset();
    // The owner hears of the exchange while both sessions are in the scene, the fresh one at the
    // same depth, and can switch over before the old one goes.
    if (onReplaced) onReplaced(this, fresh);
    removeFromParent();
}

void LevelSession::performListener(const TNOTIFICATION& kind, engine::Ref*)
{
    // Leaving and returning change the count by one each, so a pause that was already held is
    // still held when the app comes back.
    if (kind == NOTIFY_ENTER_BACKGROUND) increasePause();
    else if (kind == NOTIFY_ENTER_FOREGROUND) decreasePause();
}
