#pragma once
// What answers the game's bridge messages on a desktop, where there is no phone platform:
//  - "request_get_device_id": answers "respond_get_device_id" with an id made at random once and
//    kept in the writable directory as "device_id", so the local save stays readable. A copy with
//    a checksum, "device_id.backup", brings the id back when the first file is damaged: the
//    local save's token seed comes from the id, so a new id would orphan the player's progress.
//  - "submit_score": sends the round's time to the game server (at the next login when the player
//    is not logged in there) and keeps the round's best times on this computer as "leaderboard.json".
//  - "open_leaderboard": opens the game's own ranking board; the round's local best times go to
//    the log beside it.
// Other messages are logged and otherwise ignored.
#include <string>

#include "app/server_score_sync.h"
#include "core/native_bridge.h"

class DesktopPlatformSide : public NativePlatformSide {
public:
    // Kept, as is the backup's name: the local save is sealed with the id these files hold.
    static constexpr const char* kDeviceIdFile = "device_id";
    static constexpr const char* kDeviceIdBackupFile = "device_id.backup";
    static constexpr const char* kLeaderboardFile = "leaderboard.json";
    // Best times kept per round.
    static constexpr size_t kBoardSize = 10;

    explicit DesktopPlatformSide(NativeBridge& bridge) : bridge_(bridge) {}
    // Makes the desktop the platform side of the game's bridge, from the bridge's first use on.
    static void installAsThePlatform();

    void receiveFromGame(const std::string& messageText) override;

    const ServerScoreSync& getServerScores() const { return serverScores_; }

private:
    void answerDeviceId();
    void keepScore(const BridgeParameters& parameters);
    void showBoard(const BridgeParameters& parameters);

    NativeBridge& bridge_;
    ServerScoreSync serverScores_;
};
