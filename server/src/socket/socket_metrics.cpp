/*
 * Finds a counter for each reason and command once, at construction, so that counting later takes
 * an array index or a short search of the command table.
 */
#include "socket/socket_metrics.h"

#include "net/socket_commands.h"

namespace server {
namespace {

using namespace base::socket;

const char* const kRefused[] = {"server_full", "address_full", "out_of_descriptors"};
const char* const kClosed[] = {"peer_left", "handshake", "idle",   "slow_reader",  "bad_frame", "flood",
                               "budget",    "protocol",  "kicked", "address_full", "stopping"};

// Names and enum values are matched by position. These checks stop the build when a reason is
// added without a name, but the order has to be kept by hand.
static_assert(std::size(kRefused) == std::size_t(RefusedBecause::OutOfDescriptors) + 1);
static_assert(std::size(kClosed) == std::size_t(ClosedBecause::Stopping) + 1);

struct KnownCommand {
    std::int32_t number;
    const char* name;
};
// A command's place here is its place in frames_: these seven take slots 0 to 6, and slot 7 is
// left for "other".
const KnownCommand kCommands[] = {{kCommandPing, "ping"},
                                  {kCommandLogin, "login"},
                                  {kCommandDataToUser, "data_to_user"},
                                  {kCommandHttp, "http"},
                                  {kCommandDataToServer, "data_to_server"},
                                  {kCommandSaveFile, "save_file"},
                                  {kCommandLoadFile, "load_file"}};

} // namespace

SocketMetrics::SocketMetrics(Metrics& metrics)
        : open_(metrics.gauge("norrik_game_connections_open", "Game connections open now."))
{
    // The registry's counters are kept as pointers, so the registry must outlive this object.
    for (std::size_t i = 0; i < refused_.size(); ++i)
        refused_[i] = &metrics.counter("norrik_game_connections_refused_total",
                                       "Game connections refused at accept, by reason.", {{"reason", kRefused[i]}});
    for (std::size_t i = 0; i < closed_.size(); ++i)
        closed_[i] = &metrics.counter("norrik_game_connections_closed_total", "Game connections closed, by reason.",
                                      {{"reason", kClosed[i]}});
    for (std::size_t i = 0; i < frames_.size(); ++i)
        frames_[i] = &metrics.counter("norrik_game_frames_total", "Game frames received, by command.",
                                      {{"command", i < std::size(kCommands) ? kCommands[i].name : "other"}});
}

Counter& SocketMetrics::frame(std::int32_t command)
{
    // An unknown number ends up in the last slot, so a client sending odd commands cannot create
    // new counters.
    for (std::size_t i = 0; i < std::size(kCommands); ++i)
        if (kCommands[i].number == command) return *frames_[i];
    return *frames_.back();
}

} // namespace server
