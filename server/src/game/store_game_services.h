#pragma once
// What the socket game server asks of the game store, answered over one database connection
// of its own (the socket server makes one of these per storage worker). A connection that
// cannot be opened, or is lost, is opened again at the next call; until then every call fails
// as "not stored" instead of taking the worker down.
#include <memory>
#include <string>

#include "facebook/token_verifier.h"
#include "game/client_release.h"
#include "game/game_store.h"
#include "socket/game_services.h"

namespace server {

class StoreGameServices : public GameServices {
public:
    using Opener = std::function<std::unique_ptr<Database>(std::string& error)>;

    StoreGameServices(Opener open, FacebookTokenVerifier& verifier, const ClientRelease& release, Clock clock);

    bool checkLoginTicket(const std::string& name, const std::string& ticket) override;
    int loginFailuresFrom(const std::string& address, std::chrono::seconds window) override;
    int recordLoginFailure(const std::string& address, std::chrono::seconds window) override;
    void forgetLoginFailures(const std::string& address) override;
    std::optional<std::vector<unsigned char>> loadFile(const std::string& path) override;
    bool saveFile(const std::string& path, const std::vector<unsigned char>& bytes) override;
    std::optional<ScoreRecord> submitScore(const ScoreRecord& score) override;
    TunnelAnswer answerTunnel(const TunnelRequest& request) override;

private:
    Database* connection();

    Opener open_;
    FacebookTokenVerifier& verifier_;
    const ClientRelease& release_;
    Clock clock_;
    std::unique_ptr<Database> database_;
};

}  // namespace server
