#pragma once
// A row of spikes on the ground: landing on them kills, hitting them from below only bumps the
// head, and walking into their side stops the hero like a wall.
#include "platformer/level_object.h"

class Spikes : public LevelObject {
public:
    bool initWith(DormantObject* placed, LevelSession* session) override;
    void updateBegin(LevelSession*) override {}
    void updateEnd(LevelSession* session) override;
    void saveStatus(base::Data*) override {}
    void loadStatus(base::Data*) override {}
};
