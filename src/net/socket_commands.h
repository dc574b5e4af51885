#pragma once
// The command numbers of the game's socket and the answers to a login. The game and its
// server both speak them, so they are written down once, beside the frame code they share.
#include <cstdint>

namespace base::socket {

// Kept: the numbers the game server answers to.
enum Command : int32_t {
    kCommandPing = 2,
    kCommandLogin = 13,
    kCommandDataToUser = 14,
    kCommandLoggedOnElsewhere = 15,
    kCommandHttp = 16,
    kCommandDataToServer = 17,
    kCommandSaveFile = 21,
    kCommandLoadFile = 22,
    kCommandStatus = 23,
};

enum LoginStatus : int16_t {
    kLoginAccepted = 1,
    kLoginYouHaveRegistered = 2,
    kLoginOtherHasRegistered = 3,
    kLoginLastSessionNotReleased = 4,
};

}  // namespace base::socket
