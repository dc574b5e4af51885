#pragma once
// What the socket game server asks of the game store, answered over one database connection
// of its own (the socket server makes one of these per storage worker). A connection that
// cannot be opened, or is lost, is opened again at the next call; until then every call answers
// a storage failure instead of taking the worker down. Every storage failure is logged once,
// with the command it failed.
#include <memory>
#include <string>

#include "app/login_attempts.h"
#include "facebook/token_verifier.h"
#include "game/client_release.h"
#include "game/game_store.h"
#include "socket/game_services.h"
#include "storage/failure_watch.h"

namespace server {

class StoreGameServices : public GameServices {
public:
    using Opener = std::function<std::unique_ptr<Database>(std::string& error)>;

    StoreGameServices(Opener open, FacebookTokenVerifier& verifier, const ClientRelease& release, Clock clock,
                      LoginAttemptPolicy loginPolicy = {},
                      LoginAttempts::Clock loginClock = LoginAttempts::wallClockMs);

    LoginCheck checkLogin(const std::string& address, const std::string& name, const std::string& ticket) override;
    FileLoad loadFile(const std::string& path) override;
    bool saveFile(const std::string& path, const std::vector<unsigned char>& bytes) override;
    ScoreAnswer submitScore(const ScoreRecord& score) override;
    TunnelAnswer answerTunnel(const TunnelRequest& request) override;

private:
    Database* connection();
    // Logs the watched call's storage error once, with what it was for.
    static bool storageFailed(const FailureWatch& watch, const char* what);

    Opener open_;
    FacebookTokenVerifier& verifier_;
    const ClientRelease& release_;
    Clock clock_;
    LoginAttemptPolicy loginPolicy_;
    LoginAttempts::Clock loginClock_;
    std::unique_ptr<Database> database_;
};

}  // namespace server
