#pragma once
// A checkpoint: a small Christmas tree that lights up and becomes the save point when the hero
// touches it. Once lit it stays lit, also after a retry from it.
#include "engine/sprites/sprite.h"
#include "platformer/level_object.h"

class Checkpoint : public LevelObject {
public:
    bool initWith(DormantObject* placed, LevelSession* session) override;
    void updateBegin(LevelSession*) override {}
    void updateEnd(LevelSession* session) override;
    void saveStatus(base::Data*) override {}
    void loadStatus(base::Data*) override {}

    void setActive(bool active) { active_ = active; }
    bool isActive() const { return active_; }
    void activeSave();

private:
    engine::Sprite* picture_ = nullptr;
    bool active_ = false;
};
