/*
 * Shows ranking records in a table and reacts to notifications from the rest of the game.
 * clearData and addData change only records_; reloadData then makes the table ask this object for
 * the row count, sizes and cells, so a change to the records needs a reload after it. Rows are
 * taken from the table's pool and refilled where possible. Apart from that, performListener
 * refreshes the online caption or turns another player's passed round into a banner, which lives
 * on the controller's notification node and not in this list.
 */
#include "menus/list_rank_player.h"

#include "controller/game_controller.h"
#include "core/sound_effect_helper.h"
#include "core/time_info.h"
#include "data/data.h"
#include "engine/actions/actions_instant.h"
#include "engine/actions/actions_interval.h"
#include "engine/log.h"
#include "engine/sprites/scale9_sprite.h"
#include "engine/sprites/sprite.h"
#include "engine/text/label.h"
#include "net/my_char.h"
#include "net/server_requests.h"
#include "ui/sprite_downloader.h"

namespace {

constexpr const char* kFont = "fonts/myriadprobold.ttf";
// The score record another player's client sends when a round is passed.
constexpr DATA_RESPONSE_COMMAND kPassRoundKind = 9;
constexpr float kBannerWidth = 600;
constexpr float kBannerHeight = 122;

// The number is the controller's server status. Without a controller the text is "[Online: 0 ]".
std::string onlineText()
{
    GameController* controller = GameController::getInstance();
    return "[Online: " + std::to_string(controller ? controller->getServerStatus() : 0) + " ]";
}

engine::RefPtr<engine::Label> headerLabel(const std::string& text, engine::TextHAlignment align)
{
    auto label = engine::Label::createWithTTF(text, kFont, 24, engine::Size(0, 0), align);
    label->enableGlow(engine::Color4B(0, 0, 0, 255));
    return label;
}

} // namespace

// Listening starts at construction, before initWith has made the online label, which is why
// performListener tests onlineLabel_ before using it.
ListRankPlayer::ListRankPlayer() { registerListener(); }

bool ListRankPlayer::initWith(const engine::Size& size)
{
    setContentSize(size);
    // Kept for the table's callbacks, which size and build rows with it; it must be set before the
    // first reload.
    rowWidth_ = size.width;

    auto header = engine::Node::create();
    header->setContentSize(engine::Size(size.width, kHeaderHeight));
    // The header takes the top 36 units and the table the rest: at a height of 400 the header
    // starts at 364 and the table is 364 high.
    header->setPosition(0, size.height - kHeaderHeight);
    addChild(header);
    const float yc = kHeaderHeight * 0.5f - 4;
    struct Column {
        const char* text;
        engine::TextHAlignment align;
        engine::Vec2 anchor;
        float x;
    };
    // These positions repeat the arithmetic of CellRankPlayer::intiWith so that the captions stand
    // over the rows' texts; change both together. The column edges are read once here, so
    // setRankColumnsForWidth has to run earlier.
    const Column columns[] = {
        {"Rank", engine::TextHAlignment::CENTER, {0.5f, 0.5f}, A_OWNER_LEFT * 0.5f},
        {"Player", engine::TextHAlignment::LEFT, {0, 0.5f}, A_OWNER_LEFT + 7},
        {"Round", engine::TextHAlignment::RIGHT, {1, 0.5f}, size.width - A_VOTE_RIGHT - A_TIMEPLAY_RIGHT - 7},
        {"TimePlay", engine::TextHAlignment::CENTER, {1, 0.5f}, size.width - A_VOTE_RIGHT - 7},
        {"At", engine::TextHAlignment::CENTER, {1, 0.5f}, size.width - 17},
    };
    engine::Label* player = nullptr;
    for (const Column& c : columns) {
        auto label = headerLabel(c.text, c.align);
        label->setAnchorPoint(c.anchor);
        label->setPosition(c.x, yc);
        header->addChild(label);
        // Wrapped in a std::string because comparing two char pointers would compare addresses,
        // not text. The label is needed below to place the online caption.
        if (std::string(c.text) == "Player") player = label.get();
    }
    auto online = headerLabel(onlineText(), engine::TextHAlignment::LEFT);
    online->setScale(0.8f);
    online->setAnchorPoint(engine::Vec2(0, 0.5f));
    // Right after the "Player" caption, whose anchor is its left edge.
    online->setPosition(player->getPositionX() + player->getContentSize().width + 7, yc);
    header->addChild(online);
    onlineLabel_ = online.get();

    auto table = engine::TableView::create(this, engine::Size(size.width, size.height - kHeaderHeight));
    table->setDelegate(this);
    addChild(table);
    tableView_ = table.get();
    reloadData();
    return true;
}

void ListRankPlayer::reloadData() { tableView_->reloadData(); }

engine::Size ListRankPlayer::tableCellSizeForIndex(engine::TableView*, ptrdiff_t)
{
    return engine::Size(rowWidth_, kRowHeight);
}

ptrdiff_t ListRankPlayer::numberOfCellsInTableView(engine::TableView*)
{
    return static_cast<ptrdiff_t>(records_.size());
}

engine::RefPtr<engine::TableViewCell> ListRankPlayer::tableCellAtIndex(engine::TableView* table, ptrdiff_t idx)
{
    // at() throws when the index is past the end, which is what a table not reloaded after
    // clearData would run into.
    DataRankPlayer* data = records_.at(static_cast<size_t>(idx)).get();
    engine::RefPtr<engine::TableViewCell> reused = table->dequeueCell();
    // With nothing to reuse the cast yields null, and a new row is built below. A reused row keeps
    // its nodes and callback and only takes the new record.
    if (auto* row = dynamic_cast<CellRankPlayer*>(reused.get())) {
        row->setData(data);
        return reused;
    }
    auto row = engine::makeRef<CellRankPlayer>();
    // Copied only when a row is created, so the list's callback has to be set before the table
    // builds its first rows.
    row->callback = callback;
    row->intiWith(data, rowWidth_, kRowHeight);
    return row;
}

// Round 0 is the tutorial and gets its own sentence. For "Ann" and round 3 the text is "Ann", a
// line break, then "Pass round 3 with time " and the formatted time.
std::string ListRankPlayer::passRoundText(const std::string& name, int round, int64_t playSeconds)
{
    TimeInfo time;
    time.setSecondFull(static_cast<int32_t>(playSeconds));
    if (round != 0) return name + "\nPass round " + std::to_string(round) + " with time " + time.getString2();
    return name + "\nHad completed tutorial with time " + time.getString2();
}

void ListRankPlayer::performListener(const TNOTIFICATION& kind, engine::Ref* payload)
{
    if (kind == NOTIFY_USER_INFO) {
        if (onlineLabel_) onlineLabel_->setString(onlineText());
        return;
    }
    if (kind != NOTIFY_DATA_RESPONSE) return;
    auto* result = dynamic_cast<DataRequestResult*>(payload);
    // Several kinds of answer arrive under this notification. A payload of another type, another
    // kind or no data ends here, before anything is read.
    if (!result || result->kind != kPassRoundKind || !result->getData()) return;
    // A copy reads the record, so other listeners of the same answer still find it whole.
    const base::Data* answer = result->getData();
    base::Data record(answer->getRaw(), answer->getLenght());
    // The reads must keep this order and these widths: three strings, a 32-bit round, then 64-bit
    // seconds. Each read starts where the last one ended, so a changed one would garble all that
    // follow.
    const std::string playerId = record.readUTF();
    const std::string facebookId = record.readUTF();
    const std::string name = record.readUTF();
    const int round = record.readInt32();
    const int64_t playSeconds = record.readLong64();
    engine::log("D_DRIMO_PASS_ROUND round %d", round);
    GameController* controller = GameController::getInstance();
    // The player's own result gets no banner. This also makes sure that showPassRound, which uses
    // the controller untested, has one.
    if (!controller || playerId == controller->getMyChar()->getId()) return;
    showPassRound(facebookId, name, round, playSeconds);
}

void ListRankPlayer::showPassRound(const std::string& facebookId, const std::string& name, int round,
                                   int64_t playSeconds)
{
    GameController* controller = GameController::getInstance();
    engine::Node* layer = controller->getNotificationNode();
    auto banner = engine::Scale9Sprite::createWithSpriteFrameName("dialog_back_03.png", engine::Rect(40, 46, 1, 1));
    if (!banner) return;
    banner->setContentSize(engine::Size(kBannerWidth, kBannerHeight));
    // Anchored at the middle of its top edge, the banner hangs 10 units below the top of the
    // layer.
    banner->setAnchorPoint(engine::Vec2(0.5f, 1));
    banner->setPosition(layer->getContentSize().width * 0.5f, layer->getContentSize().height - 10);

    auto picture = SpriteDownloader::create();
    picture->displaySize = engine::Size(CellRankPlayer::kPictureWidth, CellRankPlayer::kPictureHeight);
    picture->initWithUrl(DataRankPlayer::facebookPictureUrl(facebookId, CellRankPlayer::kPictureWidth,
                                                            CellRankPlayer::kPictureHeight),
                         CellRankPlayer::kDefaultPicture, false);
    picture->setAnchorPoint(engine::Vec2(0, 1));
    picture->setPosition(30, 92);
    banner->addChild(picture);

    // The text starts at 30 + 61 + 12 = 103 and is 600 - 60 - 61 - 12 = 467 wide, so it ends at
    // 570 and leaves the same 30 units on the right as the picture has on the left.
    const float textLeft = 30 + CellRankPlayer::kPictureWidth + 12;
    auto text = engine::Label::createWithTTF(passRoundText(name, round, playSeconds), kFont, 26,
                                             engine::Size(kBannerWidth - 60 - CellRankPlayer::kPictureWidth - 12, 62),
                                             engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
    text->setColor(engine::Color3B{120, 120, 120});
    text->setAnchorPoint(engine::Vec2(0, 1));
    text->setPosition(textLeft, 92);
    banner->addChild(text);

    if (auto online = engine::Sprite::createWithSpriteFrameName("online_icon.png")) {
        online->setAnchorPoint(engine::Vec2(1, 1));
        online->setPosition(kBannerWidth, kBannerHeight);
        banner->addChild(online);
    }
    // The fades below act on the banner alone; cascading carries its opacity to the picture, text
    // and icon, which would otherwise appear and vanish abruptly.
    banner->setCascadeOpacityEnabled(true);
    banner->setOpacity(0);
    // The banner lasts about 6.3 seconds: 0.1 to fade in, 6 to be read, 0.2 to fade out. The sound
    // plays once it is fully visible, and RemoveSelf takes the node off the layer, so finished
    // banners do not pile up.
    auto show = engine::Sequence::create({engine::FadeIn::create(0.1f), engine::CallFunc::create([] {
                                              SoundEffectHelper::shareSoundEffectHelper()->playnotification();
                                          }),
                                          engine::DelayTime::create(6.0f), engine::FadeOut::create(0.2f),
                                          engine::RemoveSelf::create()});
    controller->runOnNotificationNode(banner.get(), show.get());
}
