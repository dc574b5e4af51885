#pragma once
// Deep snow: inside it the hero walks and rises in small steps and falls slowly. Its mud-like
// sheets lie on the ground it covers and flakes hang in its air.
#include "platformer/dynamic_obj.h"

class DeepSnowArea : public DynamicObj {
public:
    bool initWith(TileObj_InMap* placed, LevelSession* session) override;
    void updateBegin(LevelSession* session) override;
    void updateEnd(LevelSession*) override {}
    void saveStatus(base::Data*) override {}
    void loadStatus(base::Data*) override {}
};
