#pragma once
// A springboard: a solid block that throws the hero high when he lands on it or stands on it.
#include "platformer/level_object.h"

class Character;

class Springboard : public LevelObject {
public:
    static constexpr float kLaunchSpeed = 12; // points per frame, upwards

    bool initWith(DormantObject* placed, LevelSession* session) override;
    void updateBegin(LevelSession*) override {}
    void updateEnd(LevelSession* session) override;
    void saveStatus(base::Data*) override {}
    void loadStatus(base::Data*) override {}

    // The pad glows as it fires.
    void effectJump();

private:
    void launch(Character* hero);
};
