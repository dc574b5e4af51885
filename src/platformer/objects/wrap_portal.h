#pragma once
// A wrap-around portal: a hero who leaves it through one end comes back in through the other,
// keeping his speed and how far he overshot. Green glows mark the two ends.
#include "platformer/level_object.h"

class WrapPortal : public LevelObject {
public:
    bool initWith(DormantObject* placed, LevelSession* session) override;
    void updateBegin(LevelSession*) override {}
    void updateEnd(LevelSession* session) override;
    void saveStatus(base::Data*) override {}
    void loadStatus(base::Data*) override {}

    // Vertical portals wrap the bottom to the top; horizontal ones the left side to the right.
    void setVertical(bool vertical) { vertical_ = vertical; }
    bool isVertical() const { return vertical_; }

private:
    void addGlow(const engine::Rect& box, const engine::Vec2& towardsInside);

    bool vertical_ = true;
};
