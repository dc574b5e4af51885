#pragma once
// The ranking board: the global list of players or the player's Facebook friends, in two tabs,
// with a refresh button. Each tab's records are fetched once and cached on the board; switching
// tabs shows the cache, and only the refresh button (or an empty cache) fetches again.
#include <map>
#include <string>
#include <vector>

#include "engine/scene/node.h"
#include "menus/cell_rank_player.h"

class ListRankPlayer;
class HttpResult;
class PictureButton;

class RankingBoard : public engine::Node {
public:
    using Records = std::vector<std::map<std::string, std::string>>;

    static constexpr int kTabGlobal = 1;
    static constexpr int kTabFriend = 2;

    // Set before initWithSize: the global tab then lists that round's fastest players (the
    // game server answers one round's board when asked for it). Without it, the whole ranking.
    void setRound(int round) { round_ = round; }
    int getRound() const { return round_; }

    bool initWithSize(const engine::Size& size, CellRankPlayer::Callback rowCallback);

    PictureButton* createBtTab(const std::string& caption, float width);
    void updateTab();
    void refreshData();
    void getListGlobal();
    void getFriendListFb();
    void onHttpResponseWhenRefresh_Global(HttpResult* result);
    void onHttpResponseWhenRefresh_Friend(HttpResult* result);
    void onHttpResponseWhenRefresh(const Records& records);

    // The tabs' buttons act through these, as a press would.
    void selectTab(int tab);

    int getTab() const { return tab_; }
    ListRankPlayer* getList() const { return list_; }
    PictureButton* getRefreshButton() const { return refreshButton_; }
    PictureButton* getGlobalButton() const { return globalButton_; }
    PictureButton* getFriendButton() const { return friendButton_; }
    const Records& getGlobalCache() const { return globalRecords_; }
    const Records& getFriendCache() const { return friendRecords_; }

private:
    void onFriendsAnswer(int code, const std::string& jsonText);

    ListRankPlayer* list_ = nullptr;
    int tab_ = kTabGlobal;
    PictureButton* refreshButton_ = nullptr;
    PictureButton* globalButton_ = nullptr;
    PictureButton* friendButton_ = nullptr;
    Records globalRecords_;
    Records friendRecords_;
    bool friendRequestInFlight_ = false;
    int round_ = -1;
};
