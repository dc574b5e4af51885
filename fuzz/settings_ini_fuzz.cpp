// Feeds arbitrary bytes to the reader of settings.ini, the file a player or a packager edits by
// hand: every setting must still read, the number and the texture key included.
#include <cstddef>
#include <cstdint>

#include "core/game_settings.h"
#include "scratch_folder.h"

namespace {

const char* const kNames[] = {
    setting::kGameServerHost,  setting::kGameServerPort,      setting::kGameServerBaseUrl,
    setting::kAccountServiceBaseUrl, setting::kAccountServiceAppId, setting::kAccountServiceCaFile,
    setting::kAdUnitId,        setting::kFacebookGraphBaseUrl, setting::kFacebookClientToken,
    setting::kFacebookAppId,   setting::kTextureKey,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const std::string& folder = fuzz_support::scratchFolder("settings_ini_fuzz");
    fuzz_support::writeFile(folder + "settings.ini", bytes, size);
    GameSettings& settings = GameSettings::shared();
    settings.reload();
    for (const char* name : kNames) settings.get(name);
    settings.getInt(setting::kGameServerPort);
    settings.textureKey();
    GameSettings::parseTextureKey(settings.get(setting::kTextureKey));
    return 0;
}
