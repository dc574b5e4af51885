#pragma once
// One player on the ranking board, read from the game server's ranking answer, and the texts
// and pictures its row shows. The answer is records separated by '*', each of key=value pairs
// joined by '&'; records keep the server's order, and the rank is the position + 1.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/ref.h"

// Column edges of the board's rows and header; the board sets them from its width.
extern float A_OWNER_LEFT;
extern float A_FILENAME_LEFT;
extern float A_TIMEPLAY_RIGHT;
extern float A_VOTE_RIGHT;

// The two right-hand columns grow with the board; the name column takes what is left.
void setRankColumnsForWidth(float boardWidth);

class DataRankPlayer : public engine::Ref {
public:
    // A missing key leaves its field as it started, which the row shows as "N/A".
    static engine::RefPtr<DataRankPlayer> create(int index, const std::map<std::string, std::string>& record);
    static std::vector<std::map<std::string, std::string>> splitAnswer(const std::string& body);

    // 0..2 for the first three, 3 for ranks 4 to 9, -1 below.
    int badgeIndex() const;
    std::string rankText() const { return std::to_string(index + 1); }
    // The server keeps '_' for spaces.
    std::string nameText() const;
    std::string roundText() const;
    std::string playTimeText() const;
    std::string createdText(int64_t nowSeconds) const;
    // The player's Facebook picture; empty without a Facebook id, which keeps the default one.
    std::string pictureUrl(int width, int height) const;

    static std::string facebookPictureUrl(const std::string& facebookId, int width, int height);

    int index = 0;
    std::string playerId;
    std::string facebookId;
    std::string playerName;
    int round = -1;
    int timePlay = -1;
    int timeCreate = -1;
};
