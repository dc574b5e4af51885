// Feeds arbitrary text, as the game server's key=value answers over HTTP (the version check, a
// player's coins and rank, the Facebook user, the ranking board's rows), to the readers the game
// runs on them: the pair and row splitters, the number readers, and the board's row records.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "core/utilities.h"
#include "engine/log.h"
#include "menus/data_rank_player.h"

namespace {

void readNumbers(const std::map<std::string, std::string>& values)
{
    for (const auto& [key, value] : values) {
        Utilities::atoi(value);
        Utilities::atoll(value);
        Utilities::atof(value);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    engine::setLogQuiet(true);
    const std::string body(reinterpret_cast<const char*>(bytes), size);
    readNumbers(Utilities::explodeStringToMap(body, '&', '='));
    int index = 0;
    for (const auto& row : DataRankPlayer::splitAnswer(body)) {
        readNumbers(row);
        auto player = DataRankPlayer::create(index++, row);
        player->badgeIndex();
        player->rankText();
        player->nameText();
        player->roundText();
        player->playTimeText();
        player->createdText(1'767'225'600);
        player->pictureUrl(64, 64);
    }
    return 0;
}
