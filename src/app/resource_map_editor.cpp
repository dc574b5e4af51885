/*
 * Loads the atlas's frames; the texture key and the premultiplied setting go in first, because the
 * last call reads the texture under them.
 */
#include "app/resource_map_editor.h"

#include "app/game_settings.h"
#include "engine/sprite_frame_cache.h"
#include "engine/texture_container.h"

bool ResourceMapEditor::loadDrimoSpriteFrameCache()
{
    engine::setTextureContainerKey(GameSettings::shared().textureKey());
    engine::setTextureContainerPremultiplied(true);
    return engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("spriteframecache/rozuv_1.plist",
                                                                           "spriteframecache/rozuv_1.pvr.ccz");
}
