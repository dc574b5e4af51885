#pragma once
// The plank that rides up and down between the bottom and top rows of its entry. It lifts a
// standing hero by exactly its own rise, and coming down on his head it pushes him down.
#include "platformer/objects/rail_plank.h"

class Character;

class LiftPlank : public RailPlank {
public:
    void updateBegin(LevelSession* session) override;
    void updateEnd(LevelSession* session) override;

    // The two ends of the travel, in whole points.
    float getPosTop(int sizeTile) const;
    float getPosBot(int sizeTile) const;

protected:
    float gearTurn() const override { return -120; }

private:
    void carry(Character& hero);
};
