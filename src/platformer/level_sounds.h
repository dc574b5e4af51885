#pragma once
// The sounds of the platformer, in one place so the level code names what happened rather than
// which file plays.
#include <string>

namespace level_sounds {

void hitWall();
void coin();
void jump();
void miniJump();
void appear();
void notification();
void heroDeath();
void unlockMap();
void itemSave();
// The hero's own looping sounds play only while effects are switched on.
bool effectsEnabled();
std::string currentMusic();
void playMusic(const std::string& path);

} // namespace level_sounds
