/*
 * Carries a progress dictionary to the account service and back. An answer is checked for depth,
 * parsed as JSON, matched against the known layout, decoded from Base64 and read into a
 * dictionary; saving does the reverse. The two directions meet in hasRead_: save does nothing
 * until a load has been answered with usable progress, so a load has to come first.
 */
#include "menus/account_progress_store.h"

#include <openssl/evp.h>
#include <rapidjson/document.h>

#include <optional>
#include <vector>

#include "controller/game_controller.h"
#include "core/game_settings.h"
#include "data/data.h"
#include "data/dictionary.h"
#include "engine/log.h"
#include "services/account_client.h"
#include "services/account_json.h"

namespace {

constexpr bool kSendData = true;
// The answer is one flat object; a little room is left for the service adding a member.
constexpr int kMaxAnswerDepth = 8;

std::string base64Encode(const unsigned char* bytes, int count)
{
    // Each started group of three bytes becomes four characters, so 4 bytes need 8.
    // EVP_EncodeBlock also writes a closing zero byte, which lands on the string's own terminator.
    std::string text(static_cast<size_t>(4 * ((count + 2) / 3)), '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes, count);
    text.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return text;
}

std::optional<std::vector<unsigned char>> base64Decode(const std::string& text)
{
    // Padded Base64 comes in whole groups of four characters, each giving three bytes, so 8
    // characters need room for 6.
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<unsigned char> bytes(text.size() / 4 * 3);
    const int decoded = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                        static_cast<int>(text.size()));
    if (decoded < 0) return std::nullopt;
    // The block decoder counts the padding as zero bytes.
    size_t padding = 0;
    // "TQ==" decodes to three bytes; its two padding signs take off two and leave the single byte
    // "M".
    for (size_t i = text.size(); i > 0 && text[i - 1] == '=' && padding < 2; --i) ++padding;
    bytes.resize(static_cast<size_t>(decoded) - padding);
    return bytes;
}

// The service's own words for an answer it could not parse; the player is told what it means
// for the progress instead.
void notice(const char* text) { engine::log("%s", text); }

// The member must exist, because rapidjson's operator[] does not allow a missing name; readAnswer
// tests for both names first.
std::string textMember(const rapidjson::Value& object, const char* name)
{
    const rapidjson::Value& value = object[name];
    return value.IsString() ? std::string(value.GetString(), value.GetStringLength()) : std::string();
}

} // namespace

AccountProgressStore::AccountProgressStore() : AccountProgressStore(GameSettings::shared().get(setting::kAccountServiceAppId)) {}

AccountProgressStore::AccountProgressStore(std::string gameId) : gameId_(std::move(gameId)) {}

void AccountProgressStore::load(Loaded done)
{
    account::AccountClient* sdk = account::AccountClient::GetInstance();
    if (!sdk->hasSession()) {
        // Answers before load returns and leaves hasRead_ as it was, so this empty progress does
        // not by itself permit saving.
        done(std::make_unique<base::Dictionary>());
        return;
    }
    GameController* controller = GameController::getInstance();
    if (controller) controller->increaseLoading();
    // Only the store owns alive_, so this weak copy expires with it and tells the handler whether
    // the captured this may still be used.
    std::weak_ptr<bool> alive = alive_;
    sdk->onGetProgress = [this, alive, done = std::move(done),
                          raised = controller != nullptr](account::IResult* result) {
        GameController* now = GameController::getInstance();
        // Done before the alive check, so the indicator comes down even when the store has gone.
        // The raised flag keeps the handler from giving back a count that was never taken.
        if (raised && now) now->decreaseLoading();
        const std::string answer = result->rawText();
        // The answer holds the player's progress: only its size goes to the log.
        engine::log("AccountProgressStore: progress answer of %zu bytes", answer.size());
        if (alive.expired()) return;
        std::unique_ptr<base::Dictionary> progress = readAnswer(answer);
        // A refusal or a failed exchange may still carry a body that looks like progress.
        if (!result->success) progress.reset();
        // An empty dictionary counts as read, null does not. A later load that fails turns saving
        // off again.
        hasRead_ = progress != nullptr;
        if (!progress) {
            refuseSavingAfterFailedRead();
            // The caller gets an empty dictionary in place of null, so it needs no separate case
            // for a failed fetch.
            progress = std::make_unique<base::Dictionary>();
        }
        done(std::move(progress));
    };
    sdk->getProgress(gameId_, kSendData);
}

void AccountProgressStore::refuseSavingAfterFailedRead()
{
    engine::log("AccountProgressStore: the progress could not be read; nothing is saved over it");
    if (GameController* controller = GameController::getInstance())
        controller->pushLogError("Your progress could not be loaded from your account. Nothing is saved over it; "
                                 "open the round map again to retry.");
}

std::unique_ptr<base::Dictionary> AccountProgressStore::readAnswer(const std::string& answer)
{
    // Depth is tested on the raw text before a document is built from it, and the iterative flag
    // below makes rapidjson parse without recursion, so nesting cannot use up the stack.
    if (!account::nestsNoDeeperThan(answer, kMaxAnswerDepth)) {
        notice("HasParseError(1)");
        return nullptr;
    }
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(answer.c_str());
    if (document.HasParseError()) {
        notice("HasParseError(1)");
        return nullptr;
    }
    // IsObject has to come first, since HasMember may only be asked of an object.
    if (!document.IsObject() || !document.HasMember("data") || !document.HasMember("meta")) {
        notice("HasParseError(2)");
        return nullptr;
    }
    auto progress = std::make_unique<base::Dictionary>();
    const std::string data = textMember(document, "data");
    // An account that never saved: its progress is empty, and the first save gives it one.
    if (data.empty()) return progress;
    // Progress of another layout (a newer game's, perhaps) must not be replaced by an empty one.
    if (textMember(document, "meta") != kMeta) {
        engine::log("AccountProgressStore: the saved progress is of another layout");
        return nullptr;
    }
    engine::log("load data with %ld", static_cast<long>(data.size()));
    const auto bytes = base64Decode(data);
    if (!bytes) {
        engine::log("AccountProgressStore: the saved progress is not Base64");
        return nullptr;
    }
    auto buffer = engine::makeRef<base::Data>(bytes->data(), static_cast<int>(bytes->size()));
    if (!progress->loadFromData(buffer.get())) {
        engine::log("AccountProgressStore: the saved progress is not a dictionary");
        return nullptr;
    }
    return progress;
}

// The counterpart of the decoding in readAnswer: a change to the bytes or their encoding has to be
// made in both.
std::string AccountProgressStore::encodeProgress(const base::Dictionary& progress)
{
    auto buffer = engine::makeRef<base::Data>();
    progress.saveToData(buffer.get());
    return base64Encode(buffer->getRaw(), buffer->getLenght());
}

void AccountProgressStore::save(const base::Dictionary& progress)
{
    if (!hasRead_) {
        engine::log("AccountProgressStore: not saved over progress that could not be read");
        return;
    }
    account::AccountClient* sdk = account::AccountClient::GetInstance();
    const std::string text = encodeProgress(progress);
    // Captures nothing, so it can run after the store has gone.
    sdk->onSaveProgress = [](account::IResult* result) {
        if (!result->success) engine::log("saveProgress fail: %s", result->message.c_str());
    };
    // The layout mark sent here is the one readAnswer compares with; progress saved under another
    // mark would be refused at the next load.
    sdk->saveProgress(gameId_, text, kMeta);
    engine::log("Save data with %ld lenght", static_cast<long>(text.size()));
}
