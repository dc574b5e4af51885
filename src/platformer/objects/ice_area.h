#pragma once
// Ice: inside it the hero speeds up and slows down gently, runs a little faster and keeps sliding
// when the player lets go. Its frost drifts along with the hero's run, or away from him.
#include "engine/particles/particle_system.h"
#include "platformer/level_object.h"

class IceArea : public LevelObject {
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
