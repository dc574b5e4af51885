#include "menus/ranking_board_panel.h"

#include "app/game_controler.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/layer_color.h"
#include "menus/ui_list_player_drimo.h"
#include "ui/node_visibility.h"

namespace {

RankingBoardPanel* shown = nullptr;
const engine::Color4B kVeil(0x0b, 0x1a, 0x3a, 170);

} // namespace

RankingBoardPanel* RankingBoardPanel::current() { return shown; }

RankingBoardPanel* RankingBoardPanel::open(int round)
{
    if (shown) return shown;
    GameControler* controler = GameControler::sharedGameControler();
    if (!controler) return nullptr;
    auto panel = engine::makeRef<RankingBoardPanel>();
    panel->round_ = round;
    if (!panel->build()) return nullptr;
    controler->getUINode()->addChild(panel);
    shown = panel.get();
    return shown;
}

RankingBoardPanel::~RankingBoardPanel()
{
    if (shown == this) shown = nullptr;
}

bool RankingBoardPanel::build()
{
    const engine::Size visible = engine::Director::getInstance().getVisibleSize();
    setContentSize(visible);
    addChild(engine::LayerColor::create(kVeil, visible.width, visible.height));

    auto board = engine::makeRef<UiListPlayerDrimo>();
    board->setRound(round_);
    if (!board->initWithSize(engine::Size(visible.width - 4, kBoardHeight), nullptr)) return false;
    board->setPosition(2, (visible.height - kBoardHeight) * 0.5f);
    addChild(board);
    board_ = board.get();

    touches_ = engine::EventListenerTouchOneByOne::create();
    touches_->setSwallowTouches(true);
    touches_->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
        if (!isVisibleWithAncestors(this)) return false;
        const engine::Vec2 p = board_->convertToNodeSpace(touch->getLocation());
        const engine::Size& size = board_->getContentSize();
        beganOutside_ = p.x < 0 || p.y < 0 || p.x > size.width || p.y > size.height;
        // The board's own buttons and rows are above and take their taps first; whatever is
        // left must not reach the screen under the veil.
        return true;
    };
    touches_->onTouchEnded = [this](engine::Touch*, engine::Event*) {
        if (beganOutside_) close();
    };
    keys_ = engine::EventListenerKeyboard::create();
    keys_->onKeyReleased = [this](engine::KeyCode key, engine::Event*) {
        if (key == engine::KeyCode::KEY_ESCAPE || key == engine::KeyCode::KEY_BACK) close();
    };
    engine::EventDispatcher* dispatcher = engine::Director::getInstance().getEventDispatcher();
    dispatcher->addEventListenerWithSceneGraphPriority(touches_, this);
    dispatcher->addEventListenerWithSceneGraphPriority(keys_, this);
    return true;
}

void RankingBoardPanel::close()
{
    if (shown == this) shown = nullptr;
    engine::RefPtr<RankingBoardPanel> keep = engine::RefPtr<RankingBoardPanel>::share(this);
    if (getParent()) removeFromParent();
}
