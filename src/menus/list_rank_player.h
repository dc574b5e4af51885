#pragma once
// The ranking board's scrolling table: a header (rank, player, players online, round, play time,
// when) over one row per record. It also announces, in a banner on the notification layer, when
// another player passes a round, and keeps the online count up to date.
#include <vector>

#include "core/notification_manager.h"
#include "engine/widgets/table_view.h"
#include "menus/cell_rank_player.h"
#include "menus/data_rank_player.h"

namespace engine {
class Label;
}

class ListRankPlayer : public engine::Node,
                       public engine::TableViewDataSource,
                       public engine::TableViewDelegate,
                       public NotificationListener {
public:
    static constexpr float kRowHeight = 60;
    static constexpr float kHeaderHeight = 36;

    ListRankPlayer();
    bool initWith(const engine::Size& size);

    void clearData() { records_.clear(); }
    void addData(DataRankPlayer* data) { records_.push_back(engine::RefPtr<DataRankPlayer>::share(data)); }
    void reloadData();
    size_t getRecordCount() const { return records_.size(); }

    engine::Size tableCellSizeForIndex(engine::TableView* table, ptrdiff_t idx) override;
    engine::RefPtr<engine::TableViewCell> tableCellAtIndex(engine::TableView* table, ptrdiff_t idx) override;
    ptrdiff_t numberOfCellsInTableView(engine::TableView* table) override;
    void performListener(const TNOTIFICATION& kind, engine::Ref* payload) override;

    // The banner text for another player's finished round.
    static std::string passRoundText(const std::string& name, int round, int64_t playSeconds);

    engine::TableView* getTableView() const { return tableView_; }
    engine::Label* getOnlineLabel() const { return onlineLabel_; }

    CellRankPlayer::Callback callback;

private:
    void showPassRound(const std::string& facebookId, const std::string& name, int round, int64_t playSeconds);

    std::vector<engine::RefPtr<DataRankPlayer>> records_;
    engine::TableView* tableView_ = nullptr;
    engine::Label* onlineLabel_ = nullptr;
    float rowWidth_ = 0;
};
