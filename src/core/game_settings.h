#pragma once
// Settings the game is built with (server addresses, service ids, the texture key). Each has a
// compiled default and can be overridden, without rebuilding, by a line "name=value" in the file
// "settings.ini" of the writable directory or by the environment variable NORRIK_<NAME> (upper
// case), which wins. Values are never written to the log: some of them are secrets.
#include <map>
#include <optional>
#include <string>

#include "engine/render/texture_container.h"

class GameSettings {
public:
    static GameSettings& shared();

    // Reads the settings file again (the writable directory may change in tests).
    void reload();
    std::string get(const std::string& name) const;
    int getInt(const std::string& name) const;
    engine::TextureKey textureKey() const;

    // Parses "0x1,0x2,0x3,0x4" (decimal or hex parts). Nothing when malformed.
    static std::optional<engine::TextureKey> parseTextureKey(const std::string& text);

    void overrideForTests(const std::string& name, const std::string& value) { fileValues_[name] = value; }

private:
    GameSettings();
    std::map<std::string, std::string> fileValues_;
};

namespace setting {
inline constexpr const char* kGameServerHost = "game_server_host";
inline constexpr const char* kGameServerPort = "game_server_port";
inline constexpr const char* kGameServerBaseUrl = "game_server_base_url";
inline constexpr const char* kAccountServiceBaseUrl = "account_service_base_url";
inline constexpr const char* kAccountServiceAppId = "account_service_app_id";
// The certificates the account service is trusted by (a PEM file), for a server with a
// certificate of its own such as a development server's; empty: the system's.
inline constexpr const char* kAccountServiceCaFile = "account_service_ca_file";
inline constexpr const char* kAdUnitId = "ad_unit_id";
inline constexpr const char* kFacebookGraphBaseUrl = "facebook_graph_base_url";
// Empty: Facebook is not available.
inline constexpr const char* kFacebookClientToken = "facebook_client_token";
inline constexpr const char* kFacebookAppId = "facebook_app_id";
inline constexpr const char* kTextureKey = "texture_key";
} // namespace setting
