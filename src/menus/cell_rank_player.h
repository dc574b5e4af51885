#pragma once
// One row of the ranking board: badge and rank, the player's Facebook picture and name, the
// round, the play time and how long ago the score was made. Rows are reused by the table: a new
// record refills the same row.
#include <array>
#include <functional>

#include "engine/widgets/table_view.h"
#include "menus/data_rank_player.h"

namespace engine {
class Label;
class Scale9Sprite;
class Sprite;
} // namespace engine
class SpriteDownloader;

class CellRankPlayer : public engine::TableViewCell {
public:
    using Callback = std::function<void(CellRankPlayer*)>;

    static constexpr const char* kDefaultPicture = "ResourceCommon/avatar_defause.png";
    static constexpr int kPictureWidth = 61;
    static constexpr int kPictureHeight = 42;

    // Spelling kept: the ranking board's table builds its cells through it.
    bool intiWith(DataRankPlayer* data, float width, float height);
    void setData(DataRankPlayer* data);
    void needLayout();
    DataRankPlayer* getData() const { return data_.get(); }

    engine::Label* getRankLabel() const { return rankLabel_; }
    engine::Label* getNameLabel() const { return nameLabel_; }
    engine::Label* getRoundLabel() const { return roundLabel_; }
    engine::Label* getTimePlayLabel() const { return timePlayLabel_; }
    engine::Label* getCreatedLabel() const { return createdLabel_; }
    SpriteDownloader* getPicture() const { return picture_; }
    engine::Sprite* getBadge(int i) const { return badges_.at(static_cast<size_t>(i)); }
    engine::Scale9Sprite* getBackground() const { return background_; }

    Callback callback;

private:
    engine::Label* createLabel(const engine::Vec2& anchor, float x, const engine::Size& dimensions);

    engine::RefPtr<DataRankPlayer> data_;
    engine::Label* rankLabel_ = nullptr;
    engine::Label* nameLabel_ = nullptr;
    engine::Label* roundLabel_ = nullptr;
    engine::Label* timePlayLabel_ = nullptr;
    engine::Label* createdLabel_ = nullptr;
    SpriteDownloader* picture_ = nullptr;
    std::array<engine::Sprite*, 4> badges_{};
    engine::Scale9Sprite* background_ = nullptr;
};
