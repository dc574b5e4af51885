/*
 * Builds a row's sprites and labels once and refills them from each record it is given, so a
 * recycled row needs no new nodes. intiWith lays out the fixed parts with empty texts and ends in
 * setData, which stores the record and calls needLayout to write texts, badge, picture and tint.
 * The child tree holds the widgets; the raw pointers kept in the members are shortcuts into it.
 * needLayout uses the labels and the picture untested, so intiWith has to run before a record is
 * set any other way.
 */
#include "menus/cell_rank_player.h"

#include "controller/game_controller.h"
#include "core/utilities.h"
#include "engine/sprites/layer_color.h"
#include "engine/sprites/scale9_sprite.h"
#include "engine/sprites/sprite.h"
#include "engine/text/label.h"
#include "net/my_char.h"
#include "ui/sprite_downloader.h"

namespace {

constexpr const char* kFont = "fonts/myriadprobold.ttf";
const engine::Color3B kOwnRow{220, 220, 220};
const engine::Color3B kOtherRow{155, 151, 161};

} // namespace

bool CellRankPlayer::intiWith(DataRankPlayer* data, float width, float height)
{
    setContentSize(engine::Size(width, height));
    auto background = engine::Scale9Sprite::createWithSpriteFrameName("dialog_back_item.png", engine::Rect(17, 28, 1, 1));
    if (background) {
        background->setContentSize(engine::Size(width, 54));
        background->setPosition(width * 0.5f, 30);
        addChild(background);
        background_ = background.get();
    }
    // The second edge is a sum because A_FILENAME_LEFT is a column width here, not a position. The
    // lines are 39 high, so in a row 60 high their y is (60 - 39) * 0.5 = 10.5.
    for (float x : {A_OWNER_LEFT, A_OWNER_LEFT + A_FILENAME_LEFT}) {
        auto separator = engine::LayerColor::create(engine::Color4B(120, 120, 120, 120), 2, 39);
        separator->setPosition(x, (height - 39) * 0.5f);
        addChild(separator);
    }
    // Slots count from 0 and frame names from 1: slot 3 holds dialog_rank_04.png. The badges share
    // one spot and stay hidden until needLayout picks one; a missing frame leaves its slot null.
    for (size_t i = 0; i < badges_.size(); ++i) {
        auto badge = engine::Sprite::createWithSpriteFrameName("dialog_rank_0" + std::to_string(i + 1) + ".png");
        if (!badge) continue;
        badge->setPosition(A_OWNER_LEFT * 0.5f, 30);
        badge->setVisible(false);
        addChild(badge);
        badges_[i] = badge.get();
    }
    auto rank = engine::Label::createWithTTF("", kFont, 20, engine::Size(0, 0), engine::TextHAlignment::CENTER);
    rank->setPosition(A_OWNER_LEFT * 0.5f, 17);
    rank->enableOutline(engine::Color4B(0, 0, 0, 255), 1);
    rank->setAdditionalKerning(-2);
    addChild(rank);
    rankLabel_ = rank.get();

    // As wide as the name column allows and as tall as the text, so no letter is cut.
    nameLabel_ = createLabel(engine::Vec2(1, 0.5f), A_OWNER_LEFT + A_FILENAME_LEFT - 7,
                             engine::Size(A_FILENAME_LEFT - 80, 0));
    nameLabel_->setPositionY(36);
    // The anchor is the right edge, so x is where the text ends and longer text grows to the left.
    roundLabel_ = createLabel(engine::Vec2(1, 0.5f), width - A_VOTE_RIGHT - A_TIMEPLAY_RIGHT - 7, engine::Size(0, 0));
    timePlayLabel_ = createLabel(engine::Vec2(1, 0.5f), width - A_VOTE_RIGHT - 7, engine::Size(0, 0));
    createdLabel_ = createLabel(engine::Vec2(1, 0.5f), width - 17, engine::Size(0, 0));

    auto picture = SpriteDownloader::create();
    picture->displaySize = engine::Size(kPictureWidth, kPictureHeight);
    picture->initWithUrl("", kDefaultPicture, false);
    picture->setAnchorPoint(engine::Vec2(0, 0));
    picture->setPosition(A_OWNER_LEFT + 7, (height - kPictureHeight) * 0.5f);
    addChild(picture);
    picture_ = picture.get();

    // Comes last because it writes into the labels and the picture made above. With a null record
    // the row stays blank.
    setData(data);
    return true;
}

engine::Label* CellRankPlayer::createLabel(const engine::Vec2& anchor, float x, const engine::Size& dimensions)
{
    auto label = engine::Label::createWithTTF("", kFont, 24, dimensions, engine::TextHAlignment::RIGHT,
                                              engine::TextVAlignment::CENTER);
    label->setAnchorPoint(anchor);
    label->setPosition(x, 24);
    addChild(label);
    return label.get();
}

void CellRankPlayer::setData(DataRankPlayer* data)
{
    // The row holds its own reference, so the record outlives the list's clearData while the row
    // still shows it.
    data_ = engine::RefPtr<DataRankPlayer>::share(data);
    needLayout();
}

void CellRankPlayer::needLayout()
{
    if (!data_) return;
    // A reused row may still show the badge of its former record.
    for (engine::Sprite* badge : badges_)
        if (badge) badge->setVisible(false);
    const int badge = data_->badgeIndex();
    // The test for -1 comes before the cast: as a size_t it would index far outside the array.
    // Index 5 gives badge 3 and the text "6".
    if (badge >= 0 && badges_[static_cast<size_t>(badge)]) badges_[static_cast<size_t>(badge)]->setVisible(true);
    // Without a badge the number sits in the middle of the row.
    rankLabel_->setPositionY(badge >= 0 ? 17 : 26);
    rankLabel_->setString(data_->rankText());
    nameLabel_->setString(data_->nameText());
    roundLabel_->setString(data_->roundText());
    timePlayLabel_->setString(data_->playTimeText());
    createdLabel_->setString(data_->createdText(Utilities::getCurrentSeconds()));
    picture_->changeTextureUrl(data_->pictureUrl(kPictureWidth, kPictureHeight), kDefaultPicture, false);

    std::string ownId;
    if (GameController* controller = GameController::getInstance()) ownId = controller->getMyChar()->getId();
    // A record without an id has an empty playerId, which would equal an empty own id; the
    // emptiness test keeps such a row from being tinted as the player's own.
    if (background_) background_->setColor(!ownId.empty() && data_->playerId == ownId ? kOwnRow : kOtherRow);
}
