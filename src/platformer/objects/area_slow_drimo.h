#pragma once
// Deep snow: inside it the hero walks and rises in small steps and falls slowly. Its mud-like
// sheets lie on the ground it covers and flakes hang in its air.
#include "platformer/dynamic_obj.h"

class AreaSlowDrimo : public DynamicObj {
public:
    bool initWith(TileObj_InMap* placed, DrimoMain* session) override;
    void updateBegin(DrimoMain* session) override;
    void updateEnd(DrimoMain*) override {}
    void saveStatus(base::Data*) override {}
    void loadStatus(base::Data*) override {}
};
