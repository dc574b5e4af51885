#pragma once
// An invisible trigger with a small command written into the level: a message line, a message
// box, a change of music, or the score-sync box. It fires once, the first time the hero touches it.
#include "platformer/level_object.h"

class EventTrigger : public LevelObject {
public:
    bool initWith(DormantObject* placed, LevelSession* session) override;
    void updateBegin(LevelSession*) override {}
    void updateEnd(LevelSession* session) override;
    void saveStatus(base::Data*) override {}
    void loadStatus(base::Data*) override {}

    static constexpr int kSubmitMarkerSide = 40; // points

    // Gives a score-sync trigger its marker and square box; other commands stay invisible.
    void initCode();
    // Runs the command of the code text.
    void processCode(LevelSession* session);
};
