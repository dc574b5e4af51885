#pragma once
// A static crate: solid through the invisible cells it writes under itself. Its cells stay solid
// after it is put back, and its return fills them again.
#include "platformer/level_object.h"

class Crate : public LevelObject {
public:
    bool initWith(DormantObject* placed, LevelSession* session) override;
    void updateBegin(LevelSession*) override {}
    void updateEnd(LevelSession*) override {}
    void saveStatus(base::Data*) override {}
    void loadStatus(base::Data*) override {}
};
