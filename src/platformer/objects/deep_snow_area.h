#pragma once
// Deep snow: inside it the hero walks and rises in small steps and falls slowly. Its mud-like
// sheets lie on the ground it covers and flakes hang in its air.
#include "platformer/level_object.h"

class DeepSnowArea : public LevelObject {
public:
    bool initWith(DormantObject* placed, LevelSession* session) override;
    void updateBegin(LevelSession* session) override;
    void updateEnd(LevelSession*) override {}
    void saveStatus(base::Data*) override {}
    void loadStatus(base::Data*) override {}
};
