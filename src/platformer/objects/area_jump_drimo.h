#pragma once
// A patch of air in which a falling hero may jump again, as if he stood on the ground. Sparkles
// drift down through it so the player can see where it is.
#include "engine/particles/particle_system.h"
#include "platformer/dynamic_obj.h"

class AreaJumpDrimo : public DynamicObj {
public:
    bool initWith(TileObj_InMap* placed, DrimoMain* session) override;
    void updateBegin(DrimoMain* session) override;
    void updateEnd(DrimoMain*) override {}
    void saveStatus(base::Data*) override {}
    void loadStatus(base::Data*) override {}

    engine::ParticleSystem* getParticles() const { return particles_; }

private:
    engine::ParticleSystem* particles_ = nullptr;
};
