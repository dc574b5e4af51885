#pragma once
// The sound effects of the platformer, in one place so the level code names what happened
// rather than which file plays.
namespace drimo_sounds {

void hitWall();
void coin();
void jump();
void miniJump();
void appear();
void notification();
void heroDeath();
void unlockMap();
void itemSave();

} // namespace drimo_sounds
