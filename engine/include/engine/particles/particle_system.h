#pragma once
// A particle emitter drawn as textured quads, all of one system in a single batch. It is set up
// from a particle file (see particle_description.h) and tuned by the game afterwards.
//
// The simulation steps with the scheduler's dt from scheduleUpdate, which the system asks for on
// entering the scene, and draws its randomness from its own generator, seeded per system, so two
// runs that create the same systems in the same order show the same particles.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/particles/particle_description.h"
#include "engine/render/blend.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/node.h"

namespace engine {

class ParticleSystem : public Node, public BlendProtocol {
public:
    // Where live particles are kept when the emitter moves:
    // FREE     - in the world: moving the emitter (or anything above it) leaves them behind;
    // RELATIVE - in the emitter's parent: they follow the parent but not the emitter itself;
    // GROUPED  - in the emitter: they move with it.
    enum class PositionType { FREE, RELATIVE, GROUPED };
    static constexpr float DURATION_INFINITY = -1;
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1;

    // A missing or unreadable file gives null and one log line.
    static RefPtr<ParticleSystem> create(const std::string& plistFile);
    static RefPtr<ParticleSystem> createWithDescription(const ParticleDescription& description);
    using Node::init;
    bool init(const std::string& plistFile);
    bool initWithFile(const std::string& plistFile);
    bool initWithDescription(const ParticleDescription& description);

    // --- emission --------------------------------------------------------------------------
    void setTotalParticles(int total);
    int getTotalParticles() const { return description_.maxParticles; }
    void setEmissionRate(float perSecond) { description_.emissionRate = perSecond; }
    float getEmissionRate() const { return description_.emissionRate; }
    void setDuration(float seconds) { description_.duration = seconds; }
    float getDuration() const { return description_.duration; }
    void setLife(float seconds) { description_.lifespan = seconds; }
    float getLife() const { return description_.lifespan; }
    void setLifeVar(float seconds) { description_.lifespanVariance = seconds; }
    void setSourcePosition(const Vec2& position) { description_.sourcePosition = position; }
    const Vec2& getSourcePosition() const { return description_.sourcePosition; }
    void setPosVar(const Vec2& variance) { description_.sourcePositionVariance = variance; }
    const Vec2& getPosVar() const { return description_.sourcePositionVariance; }
    void setAngle(float degrees) { description_.angle = degrees; }
    void setAngleVar(float degrees) { description_.angleVariance = degrees; }
    void setSpeed(float speed) { description_.speed = speed; }
    float getSpeed() const { return description_.speed; }
    void setSpeedVar(float variance) { description_.speedVariance = variance; }
    void setGravity(const Vec2& gravity) { description_.gravity = gravity; }
    const Vec2& getGravity() const { return description_.gravity; }
    void setRadialAccel(float accel) { description_.radialAcceleration = accel; }
    void setTangentialAccel(float accel) { description_.tangentialAcceleration = accel; }
    void setStartSize(float size) { description_.startSize = size; }
    void setStartSizeVar(float variance) { description_.startSizeVariance = variance; }
    void setEndSize(float size) { description_.finishSize = size; }
    void setEndSizeVar(float variance) { description_.finishSizeVariance = variance; }
    void setStartColor(const Color4F& color) { description_.startColor = color; }
    void setStartColorVar(const Color4F& color) { description_.startColorVariance = color; }
    void setEndColor(const Color4F& color) { description_.finishColor = color; }
    void setEndColorVar(const Color4F& color) { description_.finishColorVariance = color; }
    void setStartSpin(float degrees) { description_.rotationStart = degrees; }
    void setEndSpin(float degrees) { description_.rotationEnd = degrees; }
    const ParticleDescription& getDescription() const { return description_; }

    void setPositionType(PositionType type) { positionType_ = type; }
    PositionType getPositionType() const { return positionType_; }

    // --- life cycle --------------------------------------------------------------------------
    // Drops every particle and starts emitting again from the beginning of the duration.
    void resetSystem();
    // Stops emitting; live particles play out.
    void stopSystem();
    bool isActive() const { return active_; }
    int getParticleCount() const { return int(particles_.size()); }
    // Once stopped (by the duration or stopSystem) and empty, the system removes itself.
    void setAutoRemoveOnFinish(bool autoRemove) { autoRemoveOnFinish_ = autoRemove; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }
    void setRandomSeed(uint32_t seed);

    // --- drawing -----------------------------------------------------------------------------
    // The whole texture, or a part of it (in pixels, y down) for a particle picture from an atlas.
    void setTexture(Texture2D* texture);
    void setTextureWithRect(Texture2D* texture, const Rect& pixelRect, bool rotated = false);
    Texture2D* getTexture() const { return texture_.get(); }
    void setBlendFunc(const BlendFunc& blend) override { description_.blend = blend; }
    const BlendFunc& getBlendFunc() const override { return description_.blend; }

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

private:
    struct Particle {
        Vec2 position;   // offset from the source, in the system's space
        Vec2 origin;     // FREE: emitter origin in the world; RELATIVE: in the parent; at birth
        Color4F color, colorDelta;
        float size = 0, sizeDelta = 0;
        float rotation = 0, rotationDelta = 0;
        float timeToLive = 0;
        Vec2 velocity;
        float radialAcceleration = 0, tangentialAcceleration = 0;
        float radiusAngle = 0, radiusAngleDelta = 0, radius = 0, radiusDelta = 0;
    };

    float random11();
    void emitParticle();
    void advance(Particle& particle, float dt) const;
    Vec2 emitterOrigin() const;
    void useTextureOf(const ParticleDescription& description);

    ParticleDescription description_;
    PositionType positionType_ = PositionType::FREE;
    std::vector<Particle> particles_;
    bool active_ = true;
    bool autoRemoveOnFinish_ = false;
    float elapsed_ = 0;
    float emitCounter_ = 0;
    uint64_t randomState_ = 0;

    Texture2DPtr texture_;
    Rect textureRect_;   // pixels
    bool textureRotated_ = false;
    std::vector<Vertex> vertices_; // reused between frames
    std::vector<uint16_t> indices_;
};

using ParticleSystemPtr = RefPtr<ParticleSystem>;

} // namespace engine
