#pragma once
// A patch of air in which a falling hero may jump again, as if he stood on the ground. Sparkles
// drift down through it so the player can see where it is.
#include "engine/particles/particle_system.h"
#include "platformer/level_object.h"

class AirJumpArea : public LevelObject {
public:
    bool initWith(DormantObject* placed, LevelSession* session) override;
    void updateBegin(LevelSession* session) override;
    void updateEnd(LevelSession*) override {}
    void saveStatus(base::Data*) override {}
    void loadStatus(base::Data*) override {}

    engine::ParticleSystem* getParticles() const { return particles_; }

private:
    engine::ParticleSystem* particles_ = nullptr;
};
