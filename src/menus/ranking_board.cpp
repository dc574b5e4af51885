/*
 * Builds the ranking dialog and fills its list for the chosen tab, global or friends. selectTab
 * leads to updateTab, which shows the tab's cached records or, if there are none, starts a
 * request. The global list is a single request to the game server; the friend list first asks
 * Facebook for the friends' ids and then sends them to the game server. Either answer is split
 * into records, stored in that tab's cache and passed to onHttpResponseWhenRefresh, which refills
 * list_.
 */
#include "menus/ranking_board.h"

#include <jansson.h>

#include "controller/game_controller.h"
#include "core/game_settings.h"
#include "engine/log.h"
#include "engine/plugins/facebook_plugin.h"
#include "engine/render/blend.h"
#include "engine/sprites/scale9_sprite.h"
#include "engine/sprites/sprite.h"
#include "engine/text/label.h"
#include "menus/list_rank_player.h"
#include "net/my_char.h"
#include "net/url_escape.h"
#include "ui/picture_button.h"

namespace {

constexpr const char* kFont = "fonts/myriadprobold.ttf";
const engine::Color3B kTabOn{220, 220, 220};
const engine::Color3B kTabOff{150, 150, 150};

// The two parts are joined as they are, so the path has to bring its own leading slash.
std::string serverUrl(const std::string& path)
{
    return GameSettings::shared().get(setting::kGameServerBaseUrl) + path;
}

} // namespace

bool RankingBoard::initWithSize(const engine::Size& size, CellRankPlayer::Callback rowCallback)
{
    const float w = size.width;
    const float h = size.height;
    setContentSize(size);
    // Must come before the list is made: its header and rows read the column edges while they are
    // laid out.
    setRankColumnsForWidth(w);

    auto background = engine::Scale9Sprite::createWithSpriteFrameName("dialog_back.png", engine::Rect(32, 65, 1, 1));
    // On this early return list_ and the tab buttons have not been created, so a board that
    // reports false must not be used.
    if (!background) return false;
    background->setContentSize(size);
    background->setAnchorPoint(engine::Vec2(0, 0));
    addChild(background);

    auto starLeft = engine::Sprite::createWithSpriteFrameName("dialog_star01.png");
    auto title = engine::Label::createWithTTF("RANKING BOARD", kFont, 26, engine::Size(0, 0),
                                              engine::TextHAlignment::LEFT, engine::TextVAlignment::CENTER);
    title->setAnchorPoint(engine::Vec2(0, 0.5f));
    // Left star, title and right star stand end to end. Without the left star the title simply
    // starts at 2.
    title->setPosition((starLeft ? starLeft->getContentSize().width : 0) + 2, h - 32);
    title->enableOutline(engine::Color4B(0, 0, 0, 80), 2);
    title->setAdditionalKerning(-2);
    background->addChild(title);
    if (starLeft) {
        starLeft->setAnchorPoint(engine::Vec2(0, 1));
        starLeft->setPosition(0, h);
        background->addChild(starLeft);
    }
    if (auto starRight = engine::Sprite::createWithSpriteFrameName("dialog_star02.png")) {
        starRight->setAnchorPoint(engine::Vec2(0, 1));
        starRight->setPosition(title->getPositionX() + title->getContentSize().width, h);
        background->addChild(starRight);
    }

    auto refresh = engine::makeRef<PictureButton>();
    refresh->initWithTwoPath(engine::Sprite::createWithSpriteFrameName("dialog_bt_refresh01.png").get(),
                             engine::Sprite::createWithSpriteFrameName("dialog_bt_refresh02.png").get());
    refresh->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    refresh->setPosition(w - 25, h - 25);
    // Goes to refreshData because updateTab would show the cached records again. The list is
    // emptied at once, so old rows do not pass for new ones while the request runs.
    refresh->callbackClick = [this](Button*) {
        list_->clearData();
        list_->reloadData();
        refreshData();
    };
    addChild(refresh);
    refreshButton_ = refresh.get();

    if (auto cup = engine::Sprite::create("common_back/dialog_cup.png")) {
        cup->setBlendFunc(engine::BlendFunc::ADDITIVE);
        cup->setOpacity(150);
        cup->setAnchorPoint(engine::Vec2(1, 0));
        cup->setPosition(w, 0);
        addChild(cup);
    }

    auto list = engine::makeRef<ListRankPlayer>();
    // Set before the table can build rows, since each row copies the callback when it is created.
    list->callback = std::move(rowCallback);
    // From y = 10 the list reaches up to h - 114. The tabs are 45 high and centred at h - 90, so
    // they end at h - 112.5, just above it.
    list->initWith(engine::Size(w - 18, h - 124));
    list->setAnchorPoint(engine::Vec2(0.5f, 0));
    list->setPosition(w * 0.5f, 10);
    addChild(list);
    list_ = list.get();

    // A width of 0.4 w centred at 0.25 w covers 0.05 w to 0.45 w; the other tab covers 0.55 w to
    // 0.95 w.
    globalButton_ = createBtTab("Global", 0.4f * w);
    globalButton_->setPosition(0.25f * w, h - 90);
    globalButton_->callbackClick = [this](Button*) { selectTab(kTabGlobal); };
    friendButton_ = createBtTab("Friend", 0.4f * w);
    friendButton_->setPosition(0.75f * w, h - 90);
    friendButton_->callbackClick = [this](Button*) { selectTab(kTabFriend); };

    // Uses list_ and both tab buttons without testing them, so it runs once all three are set.
    // With nothing cached it also starts the first request.
    updateTab();
    return true;
}

PictureButton* RankingBoard::createBtTab(const std::string& caption, float width)
{
    // Each call makes a new frame, since the normal and the pressed look are separate nodes. A
    // missing sprite frame gives a null look.
    auto look = [width](const engine::Color3B& tint) {
        auto frame =
            engine::Scale9Sprite::createWithSpriteFrameName("dialog_back_item2.png", engine::Rect(16, 16, 1, 1));
        if (!frame) return engine::RefPtr<engine::Scale9Sprite>();
        frame->setContentSize(engine::Size(width, 45));
        frame->setColor(tint);
        return frame;
    };
    auto button = engine::makeRef<PictureButton>();
    button->initWithTwoPath(look(kTabOff).get(), look(kTabOn).get());
    button->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // The tint that marks the shown tab reaches the frames inside.
    button->setCascadeColorEnabled(true);
    auto label = engine::Label::createWithTTF(caption, kFont, 30, engine::Size(0, 0), engine::TextHAlignment::CENTER);
    label->enableOutline(engine::Color4B(0, 0, 0, 150), 2);
    label->setAdditionalKerning(-4);
    label->setPosition(button->getContentSize().width * 0.5f, button->getContentSize().height * 0.5f - 6);
    button->addChild(label);
    addChild(button);
    return button.get();
}

void RankingBoard::selectTab(int tab)
{
    tab_ = tab;
    // The online count belongs to the global list and is hidden on the friend tab.
    if (list_->getOnlineLabel()) list_->getOnlineLabel()->setVisible(tab == kTabGlobal);
    updateTab();
}

void RankingBoard::updateTab()
{
    const bool global = tab_ == kTabGlobal;
    // The shown tab's button stays lit and takes no touches.
    globalButton_->setTouchEnable(!global);
    globalButton_->setColor(global ? kTabOn : kTabOff);
    friendButton_->setTouchEnable(global);
    friendButton_->setColor(global ? kTabOff : kTabOn);
    const Records& cache = global ? globalRecords_ : friendRecords_;
    // An empty cache can mean "not asked yet" or "answered with no records"; both lead to a
    // request when the tab is shown.
    if (!cache.empty()) {
        onHttpResponseWhenRefresh(cache);
    } else if (global) {
        getListGlobal();
    } else {
        getFriendListFb();
    }
}

void RankingBoard::refreshData()
{
    if (tab_ == kTabGlobal) getListGlobal();
    else getFriendListFb();
}

void RankingBoard::getListGlobal()
{
    list_->clearData();
    list_->reloadData();
    GameController* controller = GameController::getInstance();
    const std::string playerId = controller->getMyChar()->getId();
    // The game server's paths are kept as it serves them.
    std::string url = serverUrl("/varn/get_rankingplayerdrimo.php");
    // Either part may be absent: player id 7 and round 3 give "player_id=7&round=3", no player id
    // gives "round=3", and a negative round_ leaves the round out. With neither, the address gets
    // no question mark.
    std::string query;
    if (!playerId.empty()) query = "player_id=" + urlEscape(playerId);
    if (round_ >= 0) query += (query.empty() ? "" : "&") + std::string("round=") + std::to_string(round_);
    if (!query.empty()) url += "?" + query;
    controller->httpRequest(
        this, [this](HttpResult* r) { onHttpResponseWhenRefresh_Global(r); }, url, "", "", true, false);
}

void RankingBoard::onHttpResponseWhenRefresh_Global(HttpResult* result)
{
    // A failed request leaves the earlier cache as it was, so choosing the tab again can still
    // show those records.
    if (!result->success) return;
    globalRecords_ = DataRankPlayer::splitAnswer(result->responseBody);
    onHttpResponseWhenRefresh(globalRecords_);
}

void RankingBoard::getFriendListFb()
{
    list_->clearData();
    list_->reloadData();
    engine::FacebookPlugin* facebook = engine::facebookPlugin();
    // The flag spans both steps, the Facebook call and the game server request after it, so a
    // second tap cannot start another chain. Without a login the list just stays empty.
    if (friendRequestInFlight_ || !facebook->isLoggedIn()) return;
    friendRequestInFlight_ = true;
    // The callback holds a reference, so the board still exists when Facebook answers, even if it
    // has been closed meanwhile.
    engine::RefPtr<RankingBoard> self = engine::RefPtr<RankingBoard>::share(this);
    facebook->api("me/friends", "GET", {}, [self](int code, const std::string& jsonText) {
        // Out of the scene: the board has been closed.
        if (!self->getParent()) return;
        self->onFriendsAnswer(code, jsonText);
    });
}

void RankingBoard::onFriendsAnswer(int, const std::string& jsonText)
{
    json_error_t error;
    json_t* answer = json_loads(jsonText.c_str(), 0, &error);
    // Text that does not parse gives a null answer, and the type checks are false for null, so it
    // ends in the same branch as an answer of the wrong shape. data is borrowed from answer and
    // must not be released by itself.
    json_t* data = json_is_object(answer) ? json_object_get(answer, "data") : nullptr;
    if (!json_is_array(data)) {
        if (answer) json_decref(answer);
        // Left set, this would block the friend list for the rest of the board's life.
        friendRequestInFlight_ = false;
        return;
    }
    // Without friends the tab still shows the player's own time.
    std::string ids;
    for (size_t i = 0; i < json_array_size(data); ++i) {
        const json_t* id = json_object_get(json_array_get(data, i), "id");
        if (json_is_string(id)) ids += json_string_value(id);
        if (i + 1 < json_array_size(data)) ids += ",";
    }
    // Releasing answer also frees data and the id strings. That is possible now because the loop
    // has copied the ids: 11 and 12 have become "11,12".
    json_decref(answer);
    GameController* controller = GameController::getInstance();
    // The ids go into a form body: each is escaped so that none can add a field.
    std::string body = "array_fb=" + urlEscape(controller->getMyChar()->getFb_Id());
    if (!ids.empty()) body += "," + urlEscape(ids);
    // The game server's paths are kept as it serves them.
    controller->httpRequest(
        this, [this](HttpResult* r) { onHttpResponseWhenRefresh_Friend(r); },
        serverUrl("/varn/get_rankingplayerdrimo_by_arrayfb.php"), "", body, true, false);
}

void RankingBoard::onHttpResponseWhenRefresh_Friend(HttpResult* result)
{
    // Cleared before the success test, so a failed request can be tried again.
    friendRequestInFlight_ = false;
    if (!result->success) return;
    friendRecords_ = DataRankPlayer::splitAnswer(result->responseBody);
    onHttpResponseWhenRefresh(friendRecords_);
}

// Both tabs end here, whether the records are new or cached. A record's position becomes its
// index, so the first one shows rank 1. addData takes its own reference, which keeps each record
// alive after the temporary from create is gone.
void RankingBoard::onHttpResponseWhenRefresh(const Records& records)
{
    engine::log("arrdic.size = %lu", static_cast<unsigned long>(records.size()));
    list_->clearData();
    for (size_t i = 0; i < records.size(); ++i)
        list_->addData(DataRankPlayer::create(static_cast<int>(i), records[i]).get());
    // The table is reloaded only after the last record is in, so it counts the complete list.
    list_->reloadData();
}
