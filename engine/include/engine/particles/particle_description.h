#pragma once
// What a particle file says: an XML property list of numbered keys, as particle editors write
// them (one <dict> of <key> followed by <real>, <integer>, <string>, <true/> or <false/>).
// Keys our reader understands are listed in assets/particle/README.md; others are ignored.
#include <optional>
#include <string>

#include "engine/render/blend.h"
#include "engine/scene/geometry.h"

namespace engine {

struct ParticleDescription {
    enum class EmitterType { GRAVITY = 0, RADIUS = 1 };
    // Each live particle costs memory up front, so a file asking for more is refused and a
    // system never holds more; the shipped effects stay under a few hundred.
    static constexpr int kMostParticles = 10000;

    int maxParticles = 0;
    float duration = -1;       // seconds of emission; -1 emits for ever
    float emissionRate = 0;    // particles per second; from the file, or maxParticles / lifespan
    float lifespan = 0, lifespanVariance = 0;
    float angle = 0, angleVariance = 0; // degrees, counter-clockwise from +x
    Vec2 sourcePosition, sourcePositionVariance;
    float startSize = 0, startSizeVariance = 0;
    float finishSize = -1, finishSizeVariance = 0; // -1 keeps each particle at its start size
    Color4F startColor, startColorVariance{0, 0, 0, 0};
    Color4F finishColor, finishColorVariance{0, 0, 0, 0};
    float rotationStart = 0, rotationStartVariance = 0; // degrees, clockwise
    float rotationEnd = 0, rotationEndVariance = 0;
    BlendFunc blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    EmitterType emitterType = EmitterType::GRAVITY;

    // Gravity emitters.
    Vec2 gravity;
    float speed = 0, speedVariance = 0;
    float radialAcceleration = 0, radialAccelerationVariance = 0;
    float tangentialAcceleration = 0, tangentialAccelerationVariance = 0;
    bool rotationIsDirection = false;

    // Radius emitters: particles circle the source, moving from startRadius to endRadius.
    float startRadius = 0, startRadiusVariance = 0;
    float endRadius = -1, endRadiusVariance = 0; // -1 keeps the start radius
    float rotatePerSecond = 0, rotatePerSecondVariance = 0;

    std::string textureFileName; // asset name or sprite frame name
    std::string textureImageData; // base64 of a (possibly gzip-compressed) picture, may be empty
};

// Blend factor for an OpenGL blend constant as particle files store them (1, 770, 771, 774...).
std::optional<BlendFactor> blendFactorFromGl(int glConstant);

// Nothing (and the reason in error) when the text is not a property list with a top <dict>, or
// when it asks for more than kMostParticles.
std::optional<ParticleDescription> parseParticleDescription(const std::string& xml, std::string* error = nullptr);

} // namespace engine
