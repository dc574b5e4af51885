#pragma once
// Plays one list of sprites by a float index that advances by a step each frame.
#include <vector>

#include "engine/ref.h"
#include "engine/sprites/sprite.h"

class FrameCycle : public engine::Ref {
public:
    void pushBack(engine::Sprite* sprite);
    void invisibleAll();
    void resetFrame() { index_ = 0; }
    // Shows the sprite at the index, then advances, wrapping at the end.
    void updateAni(float step);
    // The same within first..last; without loop the index stops at last.
    void updateAni2(float step, int first, int last, bool loop);
    void setAni(int index);
    // Spelling kept: the hero and the level objects read their frame through it.
    float getIndext() const { return index_; }
    size_t size() const { return sprites_.size(); }

private:
    void show(int index);
    std::vector<engine::Sprite*> sprites_;
    float index_ = 0;
};
