/*
 * Turns web API requests into store calls and their results into the text the game parses. A
 * request enters at answer(), which lets route() pick the handler by exact path; handlers check
 * the fields first, then who is asking where a player is changed, and only then read or write that
 * player. All store calls go through watch_, so answer() can replace whatever a handler made of a
 * failed query with a 503. The helpers above the class parse incoming fields and keep separators
 * out of outgoing texts.
 */
#include "game/varn_api.h"

#include <array>
#include <cstring>

#include "app/server_log.h"
#include "game/form_fields.h"

namespace server {

namespace {

// The closing nullptr is what stops the loops over paths(), so it must stay last. A path needs an
// entry here and a branch in route(): without the entry it is not mounted, without the branch it
// answers 404.
constexpr std::array<const char*, 9> kPaths = {
    "/varn/version_android.php",        "/varn/updated_user.php",
    "/varn/get_user_data.php",          "/varn/updated_user_by_add.php",
    "/varn/get_user_by_fb.php",         "/varn/create_score_drimo.php",
    "/varn/get_rankingplayerdrimo.php", "/varn/get_rankingplayerdrimo_by_arrayfb.php",
    nullptr};

// The columns a client may read with get_user_data, and where each comes from.
enum class Column { Coin, Rank, Name, TimePlayed, TimeCurrent };
struct ReadableColumn {
    const char* name;
    Column column;
};
constexpr std::array<ReadableColumn, 5> kReadableColumns = {{{"coin", Column::Coin},
                                                              {"rank", Column::Rank},
                                                              {"player_name", Column::Name},
                                                              {"time_played", Column::TimePlayed},
                                                              {"time_current", Column::TimeCurrent}}};

VarnAnswer refuse(int status, const char* reason) { return {status, std::string("error=") + reason}; }

// The query and the body read as one set of fields; the body wins.
FormFields fieldsOf(const VarnRequest& request) {
    FormFields fields = parseFormFields(request.body);
    // merge adds only the keys that are still absent: with id=7 in the body and id=8 in the query,
    // id stays 7.
    fields.merge(parseFormFields(request.query));
    return fields;
}

// An absent field and one sent empty both read as "", so callers test for empty and need not tell
// the two apart.
std::string field(const FormFields& fields, const char* name) {
    const auto found = fields.find(name);
    return found == fields.end() ? std::string() : found->second;
}

// Texts inside a record must not end a key, a pair or a record; the game shows '_' as a space.
std::string recordText(const std::string& text) {
    // The cast to unsigned char matters where char is signed: bytes of UTF-8 letters would be
    // negative there, fall below ' ' and turn into '_'. Spaces and control characters are replaced
    // too, so "Ann B=1" becomes "Ann_B_1".
    std::string safe = text;
    for (char& c : safe)
        if (c == '&' || c == '=' || c == '*' || static_cast<unsigned char>(c) <= ' ') c = '_';
    return safe;
}

std::string rankingAnswer(const std::vector<RankingEntry>& entries) {
    std::string body;
    for (const RankingEntry& entry : entries) {
        // The '*' ends each record, the last one included, and an empty ranking gives an empty
        // body. Only the Facebook id and the name need recordText, as the other values are
        // numbers.
        body += "player_id=" + std::to_string(entry.playerId) + "&fb_id=" + recordText(entry.facebookId) +
                "&player_name=" + recordText(entry.name) + "&round=" + std::to_string(entry.round) +
                "&time_play=" + std::to_string(entry.timePlay) + "&time_create=" + std::to_string(entry.timeCreate) +
                "*";
    }
    return body;
}

// A player id as the game writes it: digits, sometimes in single quotes.
std::optional<std::int64_t> playerIdFrom(std::string text) {
    // Quotes go only as a pair: "'42'" gives 42, while a lone quote stays in the text.
    if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') text = text.substr(1, text.size() - 2);
    const auto id = parseInteger(text);
    if (!id || *id <= 0) return std::nullopt;
    return id;
}

// "`coin`,`rank`" against the readable columns; nullopt when any name is not one of them.
std::optional<std::vector<ReadableColumn>> selectedColumns(const std::string& select) {
    std::vector<ReadableColumn> columns;
    std::size_t start = 0;
    // The <= lets the piece after the last comma be read, even an empty one. For "`coin`,`rank`"
    // (13 characters) the pieces end at 6 and 13, and start then becomes 14 and ends the loop. An
    // empty select, or a trailing comma, yields an empty name, which matches no column and refuses
    // the whole list.
    while (start <= select.size()) {
        const std::size_t end = std::min(select.find(',', start), select.size());
        std::string name = select.substr(start, end - start);
        if (name.size() >= 2 && name.front() == '`' && name.back() == '`') name = name.substr(1, name.size() - 2);
        const ReadableColumn* known = nullptr;
        for (const ReadableColumn& column : kReadableColumns)
            if (name == column.name) known = &column;
        if (!known) return std::nullopt;
        columns.push_back(*known);
        start = end + 1;
    }
    return columns;
}

// The game splits the answer at every '&' and '=', so both are escaped to keep the update
// link one value.
std::string linkValue(const std::string& link) {
    std::string escaped;
    // "?a=1&b=2" becomes "?a%3D1%26b%3D2".
    for (char c : link) escaped += c == '&' ? std::string("%26") : c == '=' ? std::string("%3D") : std::string(1, c);
    return escaped;
}

}  // namespace

// watch_ must be declared before store_, since members are initialised in that order and the store
// is built on the watch. The verifier and the release are kept as references and must outlive this
// object.
VarnApi::VarnApi(Database& database, FacebookTokenVerifier& verifier, const ClientRelease& release, Clock clock)
        : watch_(database), store_(watch_, std::move(clock)), verifier_(verifier), release_(release)
{}

const char* const* VarnApi::paths() { return kPaths.data(); }

bool VarnApi::servesPath(const std::string& path) {
    for (const char* const* known = paths(); *known; ++known)
        if (path == *known) return true;
    return false;
}

VarnAnswer VarnApi::answer(const VarnRequest& request) {
    // The handler runs to its end before the watch is asked, so handlers may treat an empty result
    // as "not found" without checking for storage errors. Both users of this class build a VarnApi
    // per request, which ties the watch to that one request.
    VarnAnswer answer = route(request);
    if (!watch_.failed()) return answer;
    logLine("varn %s: storage error: %s", request.path.c_str(), watch_.error().c_str());
    return refuse(503, "storage");
}

VarnAnswer VarnApi::route(const VarnRequest& request)
{
    const std::string& path = request.path;
    if (path == "/varn/version_android.php") return version();
    if (path == "/varn/get_user_by_fb.php") return userByFacebook(request);
    if (path == "/varn/get_user_data.php") return userData(request);
    if (path == "/varn/updated_user.php") return updateUser(request);
    if (path == "/varn/updated_user_by_add.php") return addToUser(request);
    if (path == "/varn/create_score_drimo.php") return createScore(request);
    if (path == "/varn/get_rankingplayerdrimo.php") return globalRanking(request);
    if (path == "/varn/get_rankingplayerdrimo_by_arrayfb.php") return friendsRanking(request);
    return refuse(404, "unknown_path");
}

// A session user takes precedence: when one is set, the ticket is not looked at, even if the user
// does not parse as an id. The result is empty when nobody is shown; handlers compare it with an
// id that is present, so an empty caller never matches and gets the 403.
std::optional<std::int64_t> VarnApi::caller(const VarnRequest& request) {
    if (!request.sessionUser.empty()) return playerIdFrom(request.sessionUser);
    if (!request.bearerTicket.empty()) return store_.playerForTicket(request.bearerTicket);
    return std::nullopt;
}

VarnAnswer VarnApi::version() {
    // The link is escaped instead of passed through recordText, which would turn its '&' and '='
    // into '_' and break it.
    return {200, "vesion_client=" + recordText(release_.version) + "&link=" + linkValue(release_.updateLink) +
                     "&ads=" + (release_.ads ? "true" : "false")};
}

VarnAnswer VarnApi::userByFacebook(const VarnRequest& request) {
    // The token is read from the body only: a token in a URL ends up in logs and histories.
    const std::string token = field(parseFormFields(request.body), "fb_token");
    // An absent or empty token is refused here, before the verifier is called.
    if (token.empty()) return refuse(401, "token_required");
    std::string why;
    const std::optional<FacebookIdentity> identity = verifier_.verify(token, why);
    if (!identity || identity->id.empty()) return refuse(401, "token_refused");
    // The id the client named must be the token's owner; it cannot pick another player.
    const std::string claimed = field(parseFormFields(request.query), "fb_id");
    if (!claimed.empty() && claimed != identity->id) return refuse(403, "token_of_another_user");
    // A player is made only with a ticket to log in as it.
    std::optional<PlayerRecord> player;
    std::optional<std::string> ticket;
    // The player comes first because the ticket is issued for its id. The lambda returns true only
    // with a ticket in hand, so a new player is not kept without one. Its return value carries
    // just that verdict, which is why both results are stored in variables outside it.
    watch_.transaction([&] {
        player = store_.playerForFacebook(*identity);
        ticket = player ? store_.issueTicket(player->id) : std::nullopt;
        return ticket.has_value();
    });
    if (!player || !ticket) return refuse(503, "storage");
    return {200, "user=" + std::to_string(player->id) + "&ticket=" + *ticket};
}

VarnAnswer VarnApi::userData(const VarnRequest& request) {
    const FormFields fields = fieldsOf(request);
    // The columns and the id are checked before the store is asked, so a malformed request costs
    // no query.
    const auto columns = selectedColumns(field(fields, "select"));
    if (!columns) return refuse(400, "bad_column");
    const auto id = playerIdFrom(field(fields, "id"));
    if (!id) return refuse(400, "bad_id");
    const std::optional<PlayerRecord> player = store_.player(*id);
    if (!player) return refuse(404, "unknown_user");
    std::string body;
    // The answer follows the order of the select: "`coin`,`rank`" for a player with 50 coins at
    // rank 3 gives "coin=50&rank=3". Rank is the one column that needs a further store call; the
    // others come from the record already read.
    for (const ReadableColumn& column : *columns) {
        std::string value;
        switch (column.column) {
            case Column::Coin: value = std::to_string(player->coin); break;
            case Column::Rank: value = std::to_string(store_.rankOf(player->id)); break;
            case Column::Name: value = recordText(player->name); break;
            case Column::TimePlayed: value = std::to_string(player->timePlayed); break;
            case Column::TimeCurrent: value = std::to_string(player->timeCurrent); break;
        }
        body += (body.empty() ? "" : "&") + std::string(column.name) + "=" + value;
    }
    return {200, body};
}

VarnAnswer VarnApi::updateUser(const VarnRequest& request) {
    const FormFields fields = fieldsOf(request);
    const auto id = playerIdFrom(field(fields, "id"));
    if (!id) return refuse(400, "bad_id");
    // Compared before anything is written, so a request can change only the player that sent it.
    if (caller(request) != id) return refuse(403, "not_your_user");
    const auto timePlayed = parseInteger(field(fields, "tp"));
    const auto timeCurrent = parseInteger(field(fields, "ct"));
    // Zero is accepted; a missing, unreadable or negative time refuses both, so neither is stored
    // alone.
    if (!timePlayed || !timeCurrent || *timePlayed < 0 || *timeCurrent < 0) return refuse(400, "bad_times");
    // The coin the game reports is ignored: coins change only through updated_user_by_add.
    if (!store_.updatePlayTimes(*id, *timePlayed, *timeCurrent)) return refuse(404, "unknown_user");
    return {200, "result=1"};
}

VarnAnswer VarnApi::addToUser(const VarnRequest& request) {
    const FormFields fields = fieldsOf(request);
    if (field(fields, "column") != "coin") return refuse(400, "bad_column");
    const auto id = playerIdFrom(field(fields, "id"));
    if (!id) return refuse(400, "bad_id");
    if (caller(request) != id) return refuse(403, "not_your_user");
    const auto change = parseInteger(field(fields, "value_add"));
    // Accepts -1000 to 1000 without 0: 1000 passes, 1001 and -1001 are refused. Both ends need
    // their own test, as a negative change spends coins.
    if (!change || *change == 0 || *change > kMaxCoinChange || *change < -kMaxCoinChange)
        return refuse(400, "bad_value");
    bool overBudget = false;
    // An empty result has several causes, so overBudget has to be tested first: it tells a 429
    // from the 409 for too few coins. A storage failure may also end in the 409 here, but answer()
    // then replaces it.
    const std::optional<std::int64_t> coin = store_.addCoin(*id, *change, &overBudget);
    if (!coin && overBudget) return refuse(429, "coin_budget");
    if (!coin) return refuse(409, "not_enough_coin");
    return {200, "coin=" + std::to_string(*coin)};
}

VarnAnswer VarnApi::createScore(const VarnRequest& request) {
    const FormFields fields = fieldsOf(request);
    const auto id = playerIdFrom(field(fields, "player_id"));
    if (!id) return refuse(400, "bad_id");
    if (caller(request) != id) return refuse(403, "not_your_user");
    const auto round = parseInteger(field(fields, "round"));
    const auto timePlay = parseInteger(field(fields, "time_play"));
    // The round is checked as a 64-bit number, before the cast to int below; cast first, a huge
    // value could wrap into the valid range.
    if (!round || *round < GameStore::kFirstRound || *round > GameStore::kLastRound || !timePlay || *timePlay <= 0 ||
        *timePlay > GameStore::kLongestPlaySeconds)
        return refuse(400, "bad_score");
    // The name and Facebook id of the query are the client's claim; the record keeps the
    // player's own, and the time of creation is the server's.
    switch (store_.submitScore(*id, static_cast<int>(*round), *timePlay)) {
        case ScoreOutcome::NewBest: return {200, "1"};
        case ScoreOutcome::NotBetter: return {200, "0"};
        // Leaves the switch for the 404 below. The round and the time were already checked above,
        // so a refusal is answered as an unknown player.
        case ScoreOutcome::Refused: break;
        case ScoreOutcome::Failed:
            return refuse(503, "storage");
    }
    return refuse(404, "unknown_user");
}

VarnAnswer VarnApi::globalRanking(const VarnRequest& request) {
    const FormFields fields = fieldsOf(request);
    const std::string roundText = field(fields, "round");
    // No round, or an empty one, asks for the ranking by progress; this has to come before the
    // parse, where an empty text would end as bad_round.
    if (roundText.empty()) return {200, rankingAnswer(store_.progressRanking())};
    // One round's fastest players, for boards that show a single round.
    const auto round = parseInteger(roundText);
    if (!round || *round < GameStore::kFirstRound || *round > GameStore::kLastRound) return refuse(400, "bad_round");
    return {200, rankingAnswer(store_.roundRanking(static_cast<int>(*round)))};
}

VarnAnswer VarnApi::friendsRanking(const VarnRequest& request) {
    const std::string list = field(fieldsOf(request), "array_fb");
    std::vector<std::string> ids;
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t end = std::min(list.find(',', start), list.size());
        // Empty pieces are skipped here, unlike in selectedColumns: "12,,34" gives "12" and "34",
        // and a list of commas alone gives no ids and is refused below. Repeated ids are kept and
        // count towards the limit.
        if (end > start) ids.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    if (ids.empty()) return refuse(400, "no_ids");
    // 5000 ids pass, 5001 are refused before the store is asked.
    if (ids.size() > kMaxFriends) return refuse(400, "too_many_ids");
    return {200, rankingAnswer(store_.friendsRanking(ids))};
}

}  // namespace server
