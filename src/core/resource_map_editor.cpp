/*
 * Sets the texture loader's key and alpha mode, then loads the atlas and turns a failure reason
 * into a sentence for the player.
 */
#include "core/resource_map_editor.h"

#include "core/game_settings.h"
#include "engine/render/texture_container.h"
#include "engine/sprites/sprite_frame_cache.h"

bool ResourceMapEditor::loadLevelSpriteFrameCache(std::string* error)
{
    // Both settings must precede the load, which reads the enciphered atlas with them.
    engine::setTextureContainerKey(GameSettings::shared().textureKey());
    engine::setTextureContainerPremultiplied(true);
    std::string reason;
    if (engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(
            "spriteframecache/rozuv_1.plist", "spriteframecache/rozuv_1.pvr.ccz", &reason))
        return true;
    if (error)
        *error = "The picture atlas cannot be read (" + reason +
                 "). The game files may be damaged, or the texture_key setting does not match the key the atlas "
                 "was packed with.";
    return false;
}
