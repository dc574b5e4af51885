#pragma once
// A decoration: a picture standing on its box, with no behaviour. Background ones (zOrder below
// -1) are shown faded so they never read as something to stand on.
#include "platformer/level_object.h"

class Decoration : public LevelObject {
public:
    bool initWith(DormantObject* placed, LevelSession* session) override;
    void updateBegin(LevelSession*) override {}
    void updateEnd(LevelSession*) override {}
    void saveStatus(base::Data*) override {}
    void loadStatus(base::Data*) override {}
};
