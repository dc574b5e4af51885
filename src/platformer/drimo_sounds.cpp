/*
 * Maps each event of the level to its sound file and plays it as an effect; two names may share
 * one file, as jump and miniJump do.
 */
#include "platformer/drimo_sounds.h"

#include <cstdio>

#include "app/utilities.h"
#include "engine/audio_engine.h"

namespace drimo_sounds {
namespace {

void play(const char* path)
{
    // Without an audio engine the call does nothing, so level code needs no check of its own.
    if (auto* audio = engine::AudioEngine::getInstance()) audio->playEffect(path);
}

} // namespace

void hitWall() { play("sound/effect/p1_gling2.mp3"); }
void coin() { play("sound/effect/coin_pickup_1.mp3"); }
void jump() { play("sound/effect/drip.mp3"); }
void miniJump() { play("sound/effect/drip.mp3"); }
void appear() { play("sound/effect/appear.mp3"); }
void notification() { play("sound/effect/notification.mp3"); }
void unlockMap() { play("sound/effect/unlocked_map.mp3"); }
void itemSave() { play("sound/effect/p2_tree_lights.mp3"); }

void heroDeath()
{
    char path[64];
    // Picks one of two recordings: a random 6 gives norrik_dead01.mp3, a random 7 gives
    // norrik_dead02.mp3.
    std::snprintf(path, sizeof path, "sound/effect/norrik_dead0%d.mp3", 1 + Utilities::random() % 2);
    play(path);
}

} // namespace drimo_sounds
