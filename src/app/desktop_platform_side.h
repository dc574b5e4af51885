#pragma once
// What answers the game's bridge messages on a desktop, where there is no phone platform:
//  - "request_get_device_id": answers "respond_get_device_id" with an id made at random once and
//    kept in the writable directory as "device_id", so the local save stays readable. A copy with
//    a checksum, "device_id.backup", brings the id back when the first file is damaged: the
//    local save's token seed comes from the id, so a new id would orphan the player's progress.
//  - "submit_score": keeps the round's best times in the writable directory as "leaderboard.json".
//  - "open_leaderboard": there is no platform leaderboard screen, so the round's local board is
//    written to the log instead.
// Other messages are logged and otherwise ignored.
#include <string>

#include "app/native_bridge.h"

class DesktopPlatformSide : public NativePlatformSide {
public:
    static constexpr const char* kDeviceIdFile = "device_id";
    static constexpr const char* kDeviceIdBackupFile = "device_id.backup";
    static constexpr const char* kLeaderboardFile = "leaderboard.json";
    // Best times kept per round.
    static constexpr size_t kBoardSize = 10;

    explicit DesktopPlatformSide(NativeBridge& bridge) : bridge_(bridge) {}

    void receiveFromGame(const std::string& messageText) override;

private:
    void answerDeviceId();
    void keepScore(const BridgeParameters& parameters);
    void showBoard(const BridgeParameters& parameters);

    NativeBridge& bridge_;
};
