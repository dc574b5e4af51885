/*
 * Looks up named settings as text in three layers: an environment variable first, then the lines
 * read from the settings file, then a table of compiled defaults. The constructor fills the file
 * layer through reload, while the environment is read afresh at each get, so a change there needs
 * no reload. Typed readers such as getInt convert the text that get returns.
 */
#include "core/game_settings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "engine/io/file_utils.h"
#include "engine/log.h"

// Two macro levels are needed: the outer one expands its argument before the inner one quotes it,
// or the text would be the macro's own name. They are variadic because a key such as
// 0x1,0x2,0x3,0x4 holds commas, which separate macro arguments.
#define NORRIK_STRINGIFY2(...) #__VA_ARGS__
#define NORRIK_STRINGIFY(...) NORRIK_STRINGIFY2(__VA_ARGS__)

namespace {

const std::map<std::string, std::string>& compiledDefaults()
{
    static const std::map<std::string, std::string> defaults = {
        {setting::kGameServerHost, "127.0.0.1"},
        {setting::kGameServerPort, "12145"},
        {setting::kGameServerBaseUrl, "http://127.0.0.1:8080"},
        // The account service's live address is HTTPS and its actions sit under "/api/1/"; the
        // application id is the 36-character id the service gives the game.
        {setting::kAccountServiceBaseUrl, "https://127.0.0.1:8443/api/1/"},
        {setting::kAccountServiceAppId, "00000000-0000-0000-0000-000000000000"},
        {setting::kAccountServiceCaFile, ""},
        {setting::kAdUnitId, ""},
        // Facebook's own Graph API; the game server's development stand-in answers the same
        // requests under its "/graph" path. Without a client token the game goes on without
        // Facebook.
        {setting::kFacebookGraphBaseUrl, "https://graph.facebook.com"},
        {setting::kFacebookClientToken, ""},
        {setting::kFacebookAppId, ""},
#ifdef NORRIK_TEXTURE_KEY
        {setting::kTextureKey, NORRIK_STRINGIFY(NORRIK_TEXTURE_KEY)},
#else
        {setting::kTextureKey, ""},
#endif
    };
    return defaults;
}

std::string trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

} // namespace

GameSettings& GameSettings::shared()
{
    static GameSettings instance;
    return instance;
}

GameSettings::GameSettings() { reload(); }

void GameSettings::reload()
{
    // Clearing first also drops values set by overrideForTests. A missing file leaves this layer
    // empty, so get falls through to the defaults.
    fileValues_.clear();
    auto& files = engine::FileUtils::getInstance();
    auto text = files.getStringFromFile(files.getWritablePath() + "settings.ini", engine::FileKind::Settings);
    if (!text) return;
    std::istringstream in(*text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        // Only the first '=' splits the line, so a=b=c gives the name a and the value b=c; a
        // repeated name keeps its last value.
        size_t eq = line.find('=');
        if (eq == std::string::npos) {
            engine::log("settings.ini: line %d has no '=' and is ignored", lineNumber);
            continue;
        }
        fileValues_[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
    }
}

std::string GameSettings::get(const std::string& name) const
{
    std::string envName = "NORRIK_" + name;
    std::transform(envName.begin(), envName.end(), envName.begin(), [](unsigned char c) { return std::toupper(c); });
    // A variable that is set but empty still wins, and gives an empty value.
    if (const char* env = std::getenv(envName.c_str())) return env;
    if (auto it = fileValues_.find(name); it != fileValues_.end()) return it->second;
    if (auto it = compiledDefaults().find(name); it != compiledDefaults().end()) return it->second;
    return {};
}

int GameSettings::getInt(const std::string& name) const { return std::atoi(get(name).c_str()); }

std::optional<engine::TextureKey> GameSettings::parseTextureKey(const std::string& text)
{
    engine::TextureKey key;
    std::istringstream in(text);
    std::string part;
    int i = 0;
    while (std::getline(in, part, ',')) {
        part = trim(part);
        // Checked before the store below, so a fifth part ends the parse instead of being written.
        if (i >= 4 || part.empty()) return std::nullopt;
        char* end = nullptr;
        unsigned long long v = std::strtoull(part.c_str(), &end, 0);
        // The end check refuses trailing text such as 12x. A number too big for strtoull comes
        // back as its maximum and fails the 32-bit limit.
        if (*end != '\0' || v > 0xffffffffull) return std::nullopt;
        key.parts[i++] = static_cast<uint32_t>(v);
    }
    if (i != 4) return std::nullopt;
    return key;
}

engine::TextureKey GameSettings::textureKey() const
{
    if (auto key = parseTextureKey(get(setting::kTextureKey))) return *key;
    engine::log("settings: the texture key is malformed; enciphered textures will not load");
    return {};
}
