/*
 * Turns the key and value pairs of one ranking record into a DataRankPlayer and formats its fields
 * as the texts of a row. A number of -1 means the record did not have it, and the text methods
 * check for that before they format. The column widths are globals shared by the header and the
 * rows, so setRankColumnsForWidth has to run before either is laid out.
 */
#include "menus/data_rank_player.h"

#include <algorithm>

#include "core/game_settings.h"
#include "core/time_info.h"
#include "core/utilities.h"
#include "net/url_escape.h"

float A_OWNER_LEFT = 80;
float A_FILENAME_LEFT = 180;
float A_TIMEPLAY_RIGHT = 100;
float A_VOTE_RIGHT = 100;

namespace {

constexpr const char* kNotAvailable = "N/A";

// The design width the right-hand columns are drawn for.
constexpr float kDesignWidth = 960;
constexpr float kDesignColumn = 200;
constexpr float kMinColumn = 100;

// The fallback stands in for a missing key only; a key that is present with an empty value still
// goes through atol.
int numberOf(const std::map<std::string, std::string>& record, const char* key, int fallback)
{
    auto it = record.find(key);
    return it == record.end() ? fallback : Utilities::atol(it->second);
}

std::string textOf(const std::map<std::string, std::string>& record, const char* key)
{
    auto it = record.find(key);
    return it == record.end() ? std::string() : it->second;
}

} // namespace

void setRankColumnsForWidth(float boardWidth)
{
    // A board 960 wide gets columns of 200, and the name column 960 - 600 - 80 = 280. Below a
    // width of 480 the minimum of 100 takes over. Three columns are subtracted because the round,
    // play time and creation time each take one of the same width.
    A_TIMEPLAY_RIGHT = std::max(kMinColumn, boardWidth * kDesignColumn / kDesignWidth);
    A_VOTE_RIGHT = A_TIMEPLAY_RIGHT;
    A_FILENAME_LEFT = boardWidth - 3 * A_TIMEPLAY_RIGHT - A_OWNER_LEFT;
}

engine::RefPtr<DataRankPlayer> DataRankPlayer::create(int index, const std::map<std::string, std::string>& record)
{
    auto data = engine::makeRef<DataRankPlayer>();
    data->index = index;
    data->playerId = textOf(record, "player_id");
    data->facebookId = textOf(record, "fb_id");
    data->playerName = textOf(record, "player_name");
    data->round = numberOf(record, "round", -1);
    data->timePlay = numberOf(record, "time_play", -1);
    data->timeCreate = numberOf(record, "time_create", -1);
    return data;
}

std::vector<std::map<std::string, std::string>> DataRankPlayer::splitAnswer(const std::string& body)
{
    return Utilities::explodeStringToArrMap(body, '*', '&', '=');
}

int DataRankPlayer::badgeIndex() const
{
    // index counts from 0, so 8 is rank 9. Indexes 3 to 8 all become 3, the last slot of the row's
    // badge array.
    if (index < 0 || index > 8) return -1;
    return std::min(index, 3);
}

std::string DataRankPlayer::nameText() const
{
    std::string name = playerName;
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

std::string DataRankPlayer::roundText() const { return round == -1 ? kNotAvailable : std::to_string(round); }

std::string DataRankPlayer::playTimeText() const
{
    if (timePlay == -1) return kNotAvailable;
    TimeInfo time;
    time.setSecondFull(timePlay);
    return time.getString2();
}

std::string DataRankPlayer::createdText(int64_t nowSeconds) const
{
    // Without this check a missing time would count as -1 and give an age of nowSeconds + 1.
    if (timeCreate == -1) return kNotAvailable;
    TimeInfo ago;
    ago.setSecondFull(static_cast<int32_t>(nowSeconds - timeCreate));
    return ago.getString5() + " ago";
}

std::string DataRankPlayer::pictureUrl(int width, int height) const
{
    return facebookPictureUrl(facebookId, width, height);
}

std::string DataRankPlayer::facebookPictureUrl(const std::string& facebookId, int width, int height)
{
    if (facebookId.empty()) return {};
    // The Graph API the game is set to, so the development stand-in's pictures show too.
    std::string graph = GameSettings::shared().get(setting::kFacebookGraphBaseUrl);
    while (!graph.empty() && graph.back() == '/') graph.pop_back();
    // The loop above drops trailing slashes so that exactly one joins the base and the id. The id
    // comes from the record and is escaped, so that a '/' or '?' in it cannot change the path or
    // start the query early.
    return graph + "/" + urlEscape(facebookId) + "/picture?width=" + std::to_string(width) +
           "&height=" + std::to_string(height);
}
