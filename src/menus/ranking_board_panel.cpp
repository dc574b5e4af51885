/*
 * Shows the ranking board as a single modal layer and runs the game-server login from it. open()
 * builds the panel, hangs it on the controller's UI node and records it in the file-wide pointer
 * that current() returns; close() and the destructor clear that pointer. The touch listener
 * swallows what the board leaves over and remembers where the touch began. A login runs as a child
 * node while the loading count is raised, and its success makes the board fetch again.
 */
#include "menus/ranking_board_panel.h"

#include "controller/game_controller.h"
#include "engine/input/event_dispatcher.h"
#include "engine/scene/director.h"
#include "engine/sprites/layer_color.h"
#include "menus/ranking_board.h"
#include "services/facebook_login.h"
#include "ui/back_key.h"
#include "ui/node_visibility.h"
#include "ui/picture_button.h"

namespace {

// Does not own the panel: the UI node keeps it alive, so the pointer has to be cleared whenever
// the panel goes.
RankingBoardPanel* shown = nullptr;
const engine::Color4B kVeil(0x0b, 0x1a, 0x3a, 170);

} // namespace

RankingBoardPanel* RankingBoardPanel::current() { return shown; }

RankingBoardPanel* RankingBoardPanel::open(int round)
{
    if (shown) return shown;
    GameController* controller = GameController::getInstance();
    if (!controller) return nullptr;
    auto panel = engine::makeRef<RankingBoardPanel>();
    panel->round_ = round;
    if (!panel->build()) return nullptr;
    controller->getUINode()->addChild(panel);
    shown = panel.get();
    return shown;
}

RankingBoardPanel::~RankingBoardPanel()
{
    // A panel whose build failed, or one already closed, must not clear the pointer of another.
    if (shown == this) shown = nullptr;
    if (login_) {
        // A login still running must not call back into a panel that is gone.
        login_->callbackFail = nullptr;
        login_->callbackSuccess = nullptr;
        // Pairs with the increaseLoading in logIn; login_ is set only while that count is held.
        if (GameController* controller = GameController::getInstance()) controller->decreaseLoading();
    }
}

bool RankingBoardPanel::build()
{
    const engine::Size visible = engine::Director::getInstance().getVisibleSize();
    setContentSize(visible);
    addChild(engine::LayerColor::create(kVeil, visible.width, visible.height));

    auto board = engine::makeRef<RankingBoard>();
    board->setRound(round_);
    if (!board->initWithSize(engine::Size(visible.width - 4, kBoardHeight), nullptr)) return false;
    // With a visible height of 640 the board starts at (640 - 478) / 2 = 81, and the login button
    // is centred at 40.5.
    board->setPosition(2, (visible.height - kBoardHeight) * 0.5f);
    addChild(board);
    board_ = board.get();

    if (!GameController::getInstance()->isLogin()) {
        auto button = PictureButton::create();
        button->initWithOneSprite("ResourceCommon/fb_login.png");
        button->setAnchorPoint({0.5f, 0.5f});
        // Halfway down the veil under the board.
        button->setPosition(visible.width * 0.5f, board_->getPositionY() * 0.5f);
        button->callbackClick = [this](Button*) { logIn(); };
        addChild(button);
        loginButton_ = button.get();
    }

    touches_ = engine::EventListenerTouchOneByOne::create();
    touches_->setSwallowTouches(true);
    touches_->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
        // A hidden panel refuses the touch, so it does not swallow taps meant for the screen on
        // show.
        if (!isVisibleWithAncestors(this)) return false;
        const engine::Vec2 p = board_->convertToNodeSpace(touch->getLocation());
        const engine::Size& size = board_->getContentSize();
        beganOutside_ = p.x < 0 || p.y < 0 || p.x > size.width || p.y > size.height;
        // The board's own buttons and rows are above and take their taps first; whatever is
        // left must not reach the screen under the veil.
        return true;
    };
    touches_->onTouchEnded = [this](engine::Touch*, engine::Event*) {
        // Only the start of the touch counts: a drag from a row out onto the veil leaves the panel
        // open.
        if (beganOutside_) close();
    };
    engine::Director::getInstance().getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches_, this);
    keys_ = listenForBack(this, [this] { close(); });
    return true;
}

void RankingBoardPanel::logIn()
{
    if (login_) return;
    GameController::getInstance()->increaseLoading();
    login_ = engine::makeRef<FBLogin>();
    addChild(login_);
    login_->initWith();
    login_->callbackFail = [this](FBLogin*) { onLoginFinished(false); };
    login_->callbackSuccess = [this](FBLogin*) { onLoginFinished(true); };
}

void RankingBoardPanel::onLoginFinished(bool succeeded)
{
    login_->removeFromParent();
    // An empty login_ lets the button start another try after a failure, and keeps the destructor
    // from lowering the loading count a second time.
    login_.reset();
    GameController::getInstance()->decreaseLoading();
    if (!succeeded) return;
    if (loginButton_) {
        loginButton_->removeFromParent();
        loginButton_ = nullptr;
    }
    // The times that waited for this login went out before it was reported, on the same line.
    board_->refreshData();
}

void RankingBoardPanel::close()
{
    if (shown == this) shown = nullptr;
    // Leaving the parent may drop the last reference while this method and the listener that
    // called it are still running.
    engine::RefPtr<RankingBoardPanel> keep = engine::RefPtr<RankingBoardPanel>::share(this);
    if (getParent()) removeFromParent();
}
