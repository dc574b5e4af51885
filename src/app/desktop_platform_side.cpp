/*
 * Answers the game's bridge messages with the help of a few small files. receiveFromGame parses a
 * message and hands it to a method by its name: the device id is read, repaired or made and sent
 * back over the bridge, a score is merged into the local boards and passed to serverScores_, and a
 * board is logged and opened. What is read from the files is checked before use, so a missing or
 * damaged one counts as empty.
 */
#include "app/desktop_platform_side.h"

#include <algorithm>
#include <cstdint>
#include <jansson.h>
#include <cstdio>
#include <memory>
#include <openssl/rand.h>
#include <optional>
#include <vector>
#include <zlib.h>

#include "core/time_info.h"
#include "core/utilities.h"
#include "data/data.h"
#include "engine/log.h"
#include "menus/ranking_board_panel.h"

namespace {

constexpr size_t kDeviceIdLength = 32;

struct JsonRelease {
    void operator()(json_t* json) const { json_decref(json); }
};
using JsonPtr = std::unique_ptr<json_t, JsonRelease>;

bool isDeviceId(const std::string& text)
{
    return text.size() == kDeviceIdLength &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string readWritableText(const char* fileName, engine::FileKind kind)
{
    auto bytes = base::getFileData(fileName, "rb", false, kind);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

void writeWritableText(const char* fileName, const std::string& text)
{
    auto data = engine::makeRef<base::Data>(static_cast<int>(text.size()));
    data->writeBytes(text.data(), static_cast<int>(text.size()));
    data->saveFile(fileName, false, 0);
}

std::string makeDeviceId()
{
    unsigned char bytes[kDeviceIdLength / 2];
    // Without random bytes there is no id: the empty result tells answerDeviceId to give up rather
    // than use a predictable one.
    if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
    static const char kHex[] = "0123456789abcdef";
    std::string id;
    for (unsigned char byte : bytes) {
        id.push_back(kHex[byte >> 4]);
        id.push_back(kHex[byte & 0xF]);
    }
    return id;
}

// The backup's form: the id, a new line, and the CRC-32 of the id in eight hex digits.
std::string backupTextFor(const std::string& id)
{
    char sum[9];
    std::snprintf(sum, sizeof sum, "%08lx", crc32(0, reinterpret_cast<const Bytef*>(id.data()), static_cast<uInt>(id.size())));
    return id + "\n" + sum;
}

std::optional<std::string> idFromBackup(const std::string& text)
{
    // Rebuilding the backup from the id and comparing the whole text checks the sum, the new line
    // and the length of 41 characters at once. An empty text gives an empty id, which isDeviceId
    // turns down.
    std::string id = text.substr(0, kDeviceIdLength);
    if (!isDeviceId(id) || backupTextFor(id) != text) return std::nullopt;
    return id;
}

bool isDigits(const std::string& text, size_t maxLength)
{
    return !text.empty() && text.size() <= maxLength &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Five digits at most, so 99999 is the highest round and the conversion to int cannot overflow.
bool isRoundName(const std::string& text) { return isDigits(text, 5); }

// The board file: {"<round>": [best time, next best, ...], ...}, times in seconds.
JsonPtr loadBoards()
{
    std::string text = readWritableText(DesktopPlatformSide::kLeaderboardFile, engine::FileKind::Save);
    json_error_t error;
    JsonPtr boards(text.empty() ? nullptr : json_loadb(text.data(), text.size(), 0, &error));
    // Text that is no JSON object, or no text at all, starts an empty set of boards, so the
    // callers can look rounds up without a check.
    if (!json_is_object(boards.get())) boards.reset(json_object());
    return boards;
}

// A round without a board arrives here as null, which jansson counts as an array of length zero;
// entries that are not integers are left out.
std::vector<long long> timesOf(json_t* board)
{
    std::vector<long long> times;
    size_t index;
    json_t* value;
    json_array_foreach(board, index, value) {
        if (json_is_integer(value)) times.push_back(json_integer_value(value));
    }
    return times;
}

std::string clockText(long long seconds)
{
    TimeInfo time;
    // Submitted times may have 18 digits, more than the 32 bits TimeInfo is given; anything above
    // INT32_MAX shows as that, a negative time as zero.
    time.setSecondFull(static_cast<int32_t>(std::clamp<long long>(seconds, 0, INT32_MAX)));
    return time.getString2();
}

} // namespace

void DesktopPlatformSide::installAsThePlatform()
{
    NativeBridge::setPlatformSideMaker([](NativeBridge& bridge) { return new DesktopPlatformSide(bridge); });
}

void DesktopPlatformSide::receiveFromGame(const std::string& messageText)
{
    NativeBridge::ParsedMessage message;
    if (!NativeBridge::parseMessageText(messageText, message)) return;
    if (message.name == "request_get_device_id")
        answerDeviceId();
    else if (message.name == "submit_score")
        keepScore(message.parameters);
    else if (message.name == "open_leaderboard")
        showBoard(message.parameters);
    else
        engine::log("DesktopPlatformSide: nothing answers %s", message.name.c_str());
}

void DesktopPlatformSide::answerDeviceId()
{
    std::string id = readWritableText(kDeviceIdFile, engine::FileKind::DeviceId);
    std::optional<std::string> backup =
        idFromBackup(readWritableText(kDeviceIdBackupFile, engine::FileKind::DeviceId));
    // The backup carries a checksum and the first file does not: when they disagree, the first
    // one is the damaged one.
    if (backup && *backup != id) {
        engine::log("DesktopPlatformSide: the device id was damaged and is taken from its backup");
        id = *backup;
        writeWritableText(kDeviceIdFile, id);
    } else if (!isDeviceId(id)) {
        // Reached only when neither file holds a valid id, since a good backup would differ from a
        // bad first file.
        id = makeDeviceId();
        if (id.empty()) {
            engine::log("DesktopPlatformSide: no device id could be made");
            return;
        }
        writeWritableText(kDeviceIdFile, id);
    }
    // A first file that is valid on its own gets its backup here, as does a new id.
    if (!backup) writeWritableText(kDeviceIdBackupFile, backupTextFor(id));
    BridgeParameters parameters = {{"Device_ID", id}};
    bridge_.receiveFromPlatform(NativeBridge::buildMessageText("respond_get_device_id", &parameters));
}

void DesktopPlatformSide::keepScore(const BridgeParameters& parameters)
{
    auto round = parameters.find("round");
    auto time = parameters.find("time");
    // Both values are checked before the board file is touched; eighteen digits fit in a signed
    // 64-bit integer.
    if (round == parameters.end() || time == parameters.end() || !isRoundName(round->second) ||
        !isDigits(time->second, 18)) {
        engine::log("DesktopPlatformSide: submit_score without a round and a time");
        return;
    }
    JsonPtr boards = loadBoards();
    std::vector<long long> times = timesOf(json_object_get(boards.get(), round->second.c_str()));
    times.push_back(Utilities::atoll(time->second));
    std::sort(times.begin(), times.end());
    // Sorted with the shortest first, so the cut drops the slowest: an eleventh time stays only if
    // it beats one of the ten.
    if (times.size() > kBoardSize) times.resize(kBoardSize);

    json_t* board = json_array();
    for (long long t : times) json_array_append_new(board, json_integer(t));
    // The boards object takes over the reference to board, so board must not be released here.
    json_object_set_new(boards.get(), round->second.c_str(), board);
    char* text = json_dumps(boards.get(), JSON_INDENT(1) | JSON_SORT_KEYS);
    if (text) writeWritableText(kLeaderboardFile, text);
    free(text);
    // Sent whatever place the time took, even when it fell off the local board.
    serverScores_.submit(Utilities::atoi(round->second), Utilities::atoll(time->second));
}

void DesktopPlatformSide::showBoard(const BridgeParameters& parameters)
{
    auto round = parameters.find("round");
    if (round == parameters.end() || !isRoundName(round->second)) {
        engine::log("DesktopPlatformSide: open_leaderboard without a round");
        return;
    }
    JsonPtr boards = loadBoards();
    std::vector<long long> times = timesOf(json_object_get(boards.get(), round->second.c_str()));
    std::string line;
    for (size_t i = 0; i < times.size(); ++i)
        line += (i ? "  " : "") + std::to_string(i + 1) + ". " + clockText(times[i]);
    engine::log("Leaderboard round %s: %s", round->second.c_str(), times.empty() ? "no times yet" : line.c_str());
    RankingBoardPanel::open(Utilities::atoi(round->second));
}
