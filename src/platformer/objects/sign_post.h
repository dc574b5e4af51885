#pragma once
// A sign post: while the hero stands at it, it glows and shows its text in a speech bubble; when
// the hero walks on, the bubble lingers a second and fades.
#include "engine/sprites/sprite.h"
#include "platformer/dynamic_obj.h"

class SignPost : public DynamicObj {
public:
    bool initWith(TileObj_InMap* placed, LevelSession* session) override;
    void updateBegin(LevelSession*) override {}
    void updateEnd(LevelSession* session) override;
    void saveStatus(base::Data*) override {}
    void loadStatus(base::Data*) override {}
    // The bubble lives beside the sign, in the map; it leaves with the sign.
    void willBeRemove(LevelSession*) override;

    engine::Node* getBubble() const { return bubble_.get(); }
    engine::Sprite* getGlow() const { return glow_; }

private:
    void lingerThenHide(engine::Node* node);

    engine::Sprite* glow_ = nullptr;
    engine::RefPtr<engine::Node> bubble_;
};
