// Feeds arbitrary text, as a particle file from an editor or a mod, to the particle reader, and
// a description it takes to a particle system that runs a few steps with it. A count the reader
// lets through must stay within the cap however long the system emits, so the steps are long
// enough to fill it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/log.h"
#include "engine/particles/particle_description.h"
#include "engine/particles/particle_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    engine::setLogQuiet(true);
    const std::string xml(reinterpret_cast<const char*>(bytes), size);
    std::string error;
    auto description = engine::parseParticleDescription(xml, &error);
    if (!description) return 0;
    if (description->maxParticles > engine::ParticleDescription::kMostParticles) std::abort();
    auto system = engine::ParticleSystem::createWithDescription(*description);
    if (!system) return 0;
    for (int step = 0; step < 8; ++step) system->update(step < 4 ? 1.0f / 60 : 2.0f);
    if (system->getParticleCount() > system->getTotalParticles()) std::abort();
    return 0;
}
