/*
 * Plays an animation by making one sprite of a list visible at a time. The update methods show the
 * sprite for the current index first and advance afterwards, so a reset index is seen for one call
 * before it moves.
 */
#include "platformer/frame_cycle.h"

#include <algorithm>

// Plain pointers: the sprites must be kept alive elsewhere for as long as the cycle is used.
void FrameCycle::pushBack(engine::Sprite* sprite) { sprites_.push_back(sprite); }

void FrameCycle::invisibleAll()
{
    for (engine::Sprite* s : sprites_) s->setVisible(false);
}

void FrameCycle::show(int index)
{
    for (size_t i = 0; i < sprites_.size(); ++i) sprites_[i]->setVisible(static_cast<int>(i) == index);
}

void FrameCycle::setAni(int index)
{
    index_ = static_cast<float>(index);
    show(index);
}

void FrameCycle::updateAni(float step)
{
    if (sprites_.empty()) return;
    const float count = static_cast<float>(sprites_.size());
    int shown = index_ < 0 ? 0 : static_cast<int>(index_) % static_cast<int>(sprites_.size());
    show(shown);
    index_ += step;
    // The fraction is kept: with 4 sprites and a step of 0.3, index 3.9 shows sprite 3, then goes
    // to 4.2 and wraps to 0.2. One subtraction suffices while the step is no larger than the list.
    if (index_ >= count) index_ -= count;
}

void FrameCycle::updateAni2(float step, int first, int last, bool loop)
{
    if (sprites_.empty()) return;
    const int top = static_cast<int>(sprites_.size()) - 1;
    first = std::clamp(first, 0, top);
    last = std::clamp(last, 0, top);
    if (index_ < static_cast<float>(first)) index_ = static_cast<float>(first);
    if (index_ > static_cast<float>(last + 1)) index_ = static_cast<float>(last);
    // The index may stand at exactly last + 1, which must still show last. For 2..4, index 5.0
    // shows sprite 4; a looping step of 0.5 then makes it 5.5 and sends it back to 2.
    show(std::min(static_cast<int>(index_), last));
    if (loop) {
        index_ += step;
        if (index_ > static_cast<float>(last + 1)) index_ = static_cast<float>(first);
    } else if (index_ < static_cast<float>(last)) {
        index_ += step;
    } else {
        index_ = static_cast<float>(last);
    }
}
