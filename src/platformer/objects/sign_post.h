#pragma once
// A sign post: while the hero stands at it, it glows and shows its text in a speech bubble, laid
// out inside the part of the screen the head-up display leaves free. When the hero walks on, the
// bubble stays until its words could be read, and at least a moment more, then fades.
#include "engine/sprites/sprite.h"
#include "platformer/level_object.h"

class SignPost : public LevelObject {
public:
    bool initWith(DormantObject* placed, LevelSession* session) override;
    void updateBegin(LevelSession*) override {}
    void updateEnd(LevelSession* session) override;
    void saveStatus(base::Data*) override {}
    void loadStatus(base::Data*) override {}
    // The bubble lives beside the sign, in the map; it leaves with the sign.
    void willBeRemove(LevelSession*) override;

    engine::Node* getBubble() const { return bubble_.get(); }
    engine::Sprite* getGlow() const { return glow_; }
    // Frames a player needs to read the sign's words.
    int getReadingFrames() const { return readingFrames_; }

private:
    void lingerThenHide(engine::Node* node, float seconds);
    // Above the post when it fits under the head-up display, else below it; kept inside the view.
    void placeBubble(LevelSession* session);

    engine::Sprite* glow_ = nullptr;
    engine::RefPtr<engine::Node> bubble_;
    int readingFrames_ = 0;
    int shownFrames_ = 0;
};
