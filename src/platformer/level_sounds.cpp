/*
 * Forwards each call straight to one method of the shared SoundEffectHelper and holds no state of
 * its own; jump and miniJump both end in playminijump.
 */
#include "platformer/level_sounds.h"

#include "core/sound_effect_helper.h"

namespace level_sounds {
namespace {

// Fetches the helper anew on each call, so no pointer to it is kept here.
SoundEffectHelper* sounds() { return SoundEffectHelper::shareSoundEffectHelper(); }

} // namespace

void hitWall() { sounds()->playhit_wall(); }
void coin() { sounds()->playcoin(); }
void jump() { sounds()->playminijump(); }
void miniJump() { sounds()->playminijump(); }
void appear() { sounds()->playappear(); }
void notification() { sounds()->playnotification(); }
void heroDeath() { sounds()->playsanta_death(); }
void unlockMap() { sounds()->playunlock_map(); }
void itemSave() { sounds()->playitem_save(); }
bool effectsEnabled() { return sounds()->isEnableEffect(); }
std::string currentMusic() { return sounds()->getPathBackgroundCurrent(); }
void playMusic(const std::string& path) { sounds()->playMusicBackGround(path); }

} // namespace level_sounds
