#pragma once
// What the socket game server asks of the rest of the server. The socket side owns the wire
// (frames, sessions, the path rules for files, rate caps); everything that touches players,
// files, scores or the "/varn/" handlers sits behind this seam, so the socket server can be
// tested with a small fake and the real store can change without touching the wire code.
//
// Threads: the socket server calls these from its storage workers, never from its I/O
// threads, and makes one GameServices per worker through a GameServicesFactory. An instance
// is used by one thread at a time, so it may hold its own Database connection.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace server {

// One score of the data request kind 9: the round and the play time of a finished round.
// On the way in, the ids are only what the client claims; the socket server has already
// checked the round (0 to 13) and the time (above 0) and put the logged-in name in playerId
// and userName; the store refuses a time past the longest round.
struct ScoreRecord {
    std::string playerId;
    std::string facebookId;
    std::string userName;
    std::int32_t round = 0;
    std::int64_t playSeconds = 0;
};

// A "/varn/" request that came through the socket (command 16). The socket server has cut
// the scheme and host off the url and refused every path outside "/varn/".
struct TunnelRequest {
    std::string method;       // "GET" when the body is empty, "POST" otherwise
    std::string pathAndQuery; // e.g. "/varn/get_user_data.php" or "/varn/x.php?a=1&b=2"
    std::string body;         // form-encoded, as the client sent it
    std::string sessionUser;  // the name this connection logged in under; empty before login
};

// The Facebook login: each call costs a Graph round trip and may mint a ticket, so it is capped
// per address on every way in.
inline constexpr const char* kFacebookLoginPath = "/varn/get_user_by_fb.php";

struct LoginCheck {
    enum class Outcome { Accepted, Refused, Wait, StorageFailed };
    Outcome outcome = Outcome::Refused;
    std::chrono::milliseconds wait{0}; // with Wait: until the address and the name have a turn
};

struct FileLoad {
    bool storageFailed = false;
    std::optional<std::vector<unsigned char>> bytes; // none: no such file
};

struct ScoreAnswer {
    // NotBetter: stored before with a time as good; only a new best is news for others.
    enum class Outcome { NewBest, NotBetter, Refused, StorageFailed };
    Outcome outcome = Outcome::Refused;
    ScoreRecord record;
};

struct TunnelAnswer {
    int status = 500;  // an HTTP status; anything but 200 reaches the client as a failure
    std::string body;
};

class GameServices {
public:
    virtual ~GameServices() = default;

    // Whether name may log in with ticket (the one "/varn/get_user_by_fb.php" issued it), from
    // address. Logins take turns per address and per name, shared by every process on the
    // storage: a guesser past its free turns is told to wait, and a right ticket does not wipe
    // what it failed before. Tickets are never logged. Names that fail isValidPlayerName
    // (socket/player_paths.h) are refused before this is asked, so player names must keep to
    // those characters.
    virtual LoginCheck checkLogin(const std::string& address, const std::string& name, const std::string& ticket) = 0;

    // The stored file at path, or no bytes when there is none. Paths are relative names such as
    // "varnuser/<name>" or "mapdrimo/<owner>.<map>", already checked against the player's rights.
    virtual FileLoad loadFile(const std::string& path) = 0;
    // Stores bytes at path, replacing what was there. False when the storage failed.
    virtual bool saveFile(const std::string& path, const std::vector<unsigned char>& bytes) = 0;

    // Records a finished round for the logged-in player (the ranking keeps the best time).
    // The record answered is the player as the server knows it (its own player id and Facebook
    // id, not the client's claim), which is what other players are shown.
    virtual ScoreAnswer submitScore(const ScoreRecord& score) = 0;

    // Answers a tunnelled request with the very handler the HTTP API runs for that path.
    virtual TunnelAnswer answerTunnel(const TunnelRequest& request) = 0;
};

using GameServicesFactory = std::function<std::unique_ptr<GameServices>()>;

}  // namespace server
