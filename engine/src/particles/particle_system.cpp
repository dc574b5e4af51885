/*
 * Simulates a particle emitter as a scene node and draws it as textured quads. Initialisation
 * copies a description, seeds the random stream and resolves the picture. After that, update()
 * emits new particles from an accumulated credit, ages and moves the living ones and erases the
 * dead, and draw() turns the rest into triangles. Each particle remembers the emitter's origin at
 * birth in a space chosen by positionType_, and draw() maps it back, which decides whether old
 * particles follow a moving node. Stopping ends emission only; the live particles play out.
 */
#include "engine/particles/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/io/file_utils.h"
#include "engine/log.h"
#include "engine/sprites/sprite_frame.h"
#include "particles/particle_texture.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;
// Float steps of 1/60 s do not add up to whole particles or whole seconds exactly.
constexpr float kStepSlack = 1e-4f;
// Four corners per particle must stay addressable by 16-bit indices.
constexpr size_t kParticlesPerBatch = 65536 / 4;

float radians(float degrees) { return degrees * kPi / 180.0f; }

// Keeps the start and finish colours within 0 to 1, so the blend between them stays in range apart
// from rounding.
Color4F clamped(Color4F c)
{
    return {std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f),
            std::clamp(c.a, 0.0f, 1.0f)};
}

// Rounds to nearest: 0.5 becomes 127.5 and then 128. The clamp also absorbs small overshoots from
// adding up colour deltas step by step.
uint8_t toByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Systems made one after another get different, but reproducible, streams.
uint32_t nextDefaultSeed()
{
    static uint32_t created = 0;
    // The multiplier is odd, so multiplying modulo 2^32 gives different counts different seeds.
    // The counter is raised first, so the first system does not get seed 0.
    return 0x9E3779B9u * ++created;
}

} // namespace

RefPtr<ParticleSystem> ParticleSystem::create(const std::string& plistFile)
{
    return createWith<ParticleSystem>(plistFile);
}

RefPtr<ParticleSystem> ParticleSystem::createWithDescription(const ParticleDescription& description)
{
    auto system = makeRef<ParticleSystem>();
    if (!system->initWithDescription(description)) return nullptr;
    return system;
}

bool ParticleSystem::init(const std::string& plistFile) { return initWithFile(plistFile); }

bool ParticleSystem::initWithFile(const std::string& plistFile)
{
    auto text = FileUtils::getInstance().getStringFromFile(plistFile, FileKind::ParticleEffect);
    if (!text) {
        log("ParticleSystem: particle file %s not found", plistFile.c_str());
        return false;
    }
    std::string error;
    auto description = parseParticleDescription(*text, &error);
    if (!description) {
        log("ParticleSystem: cannot read particle file %s: %s", plistFile.c_str(), error.c_str());
        return false;
    }
    return initWithDescription(*description);
}

bool ParticleSystem::initWithDescription(const ParticleDescription& description)
{
    if (!Node::init()) return false;
    description_ = description;
    // Descriptions built in code do not pass through the parser, so the cap is enforced here
    // again, by clamping instead of failing.
    description_.maxParticles = std::clamp(description.maxParticles, 0, ParticleDescription::kMostParticles);
    particles_.clear();
    // Room for the full count up front spares emitParticle reallocations, unless setTotalParticles
    // raises the limit later.
    particles_.reserve(size_t(description_.maxParticles));
    // Replaces any earlier seed, so a caller who wants a certain stream must call setRandomSeed
    // after initialisation.
    setRandomSeed(nextDefaultSeed());
    useTextureOf(description_);
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    return true;
}

void ParticleSystem::useTextureOf(const ParticleDescription& description)
{
    ParticleTexture found = resolveParticleTexture(description.textureFileName, description.textureImageData);
    // `found` stays alive during the call, so the raw pointer taken from it is valid until
    // setTextureWithRect has taken its share.
    setTextureWithRect(found.texture.get(), found.rect, found.rotated);
}

// Lowering the limit cuts particles off the end of the list, which are the newest, since births
// are appended and erasing keeps the order. The emission rate is not recalculated.
void ParticleSystem::setTotalParticles(int total)
{
    description_.maxParticles = std::clamp(total, 0, ParticleDescription::kMostParticles);
    if (particles_.size() > size_t(description_.maxParticles)) particles_.resize(size_t(description_.maxParticles));
}

// Starts the effect over and drops live particles at once. The random stream is not reseeded, so
// the next run continues it and looks different.
void ParticleSystem::resetSystem()
{
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
}

// Ends emission but keeps live particles, which update() goes on ageing. resetSystem() makes it
// emit again.
void ParticleSystem::stopSystem()
{
    active_ = false;
    elapsed_ = description_.duration;
    emitCounter_ = 0;
}

void ParticleSystem::setRandomSeed(uint32_t seed)
{
    // PCG32 state from the seed; the increment is fixed, so one number names the whole stream.
    randomState_ = 0;
    // From state 0 this call leaves just the increment as the state; the seed is added to that and
    // mixed by the second call. Both results are discarded.
    random11();
    randomState_ += seed;
    random11();
}

// Returns a value from -1 up to but not including 1. The top 24 bits fit a float exactly: 8388608
// / 2^23 - 1 is 0, and the largest, 16777215, lands just below 1.
float ParticleSystem::random11()
{
    uint64_t old = randomState_;
    randomState_ = old * 6364136223846793005ull + 1442695040888963407ull;
    uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = uint32_t(old >> 59u);
    // The mask matters when rot is 0: a shift by 32 would be undefined, while with the mask both
    // halves shift by 0 and the value stays as it is.
    uint32_t bits = (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
    return float(bits >> 8) / float(1u << 23) - 1.0f;
}

void ParticleSystem::setTexture(Texture2D* texture)
{
    Rect whole = texture ? Rect(0, 0, float(texture->getWidth()), float(texture->getHeight())) : Rect();
    setTextureWithRect(texture, whole, false);
}

void ParticleSystem::setTextureWithRect(Texture2D* texture, const Rect& pixelRect, bool rotated)
{
    texture_ = Texture2DPtr::share(texture);
    textureRect_ = pixelRect;
    textureRotated_ = rotated;
}

void ParticleSystem::onEnter()
{
    Node::onEnter();
    // The node can enter a scene more than once, so an update that is still scheduled is not
    // scheduled again.
    if (!isScheduledUpdate()) scheduleUpdate();
}

// Gives the node's origin in world space for FREE and in the parent's space for RELATIVE. draw()
// must undo the same choice; GROUPED needs no origin.
Vec2 ParticleSystem::emitterOrigin() const
{
    switch (positionType_) {
    case PositionType::FREE: return convertToWorldSpace(Vec2(0, 0));
    case PositionType::RELATIVE: return getNodeToParentTransform().apply(Vec2(0, 0));
    case PositionType::GROUPED: break;
    }
    return Vec2(0, 0);
}

// Builds one particle from the base values plus variance times a random number in [-1, 1). The
// order of the random11() calls is part of the result: moving, adding or skipping one changes
// every later value for the same seed.
void ParticleSystem::emitParticle()
{
    const ParticleDescription& d = description_;
    Particle p;
    p.timeToLive = std::max(0.0f, d.lifespan + d.lifespanVariance * random11());
    p.position.x = d.sourcePosition.x + d.sourcePositionVariance.x * random11();
    p.position.y = d.sourcePosition.y + d.sourcePositionVariance.y * random11();
    p.origin = emitterOrigin();

    // Changes are stored per second of life: red going from 1 to 0 over 2 s gives -0.5. A particle
    // with no life gets 0 here instead of a division by zero, and update() erases it in the same
    // pass.
    const float perSecond = p.timeToLive > 0 ? 1.0f / p.timeToLive : 0.0f;
    auto vary = [this](const Color4F& base, const Color4F& variance) {
        Color4F c;
        c.r = base.r + variance.r * random11();
        c.g = base.g + variance.g * random11();
        c.b = base.b + variance.b * random11();
        c.a = base.a + variance.a * random11();
        return clamped(c);
    };
    const Color4F start = vary(d.startColor, d.startColorVariance);
    const Color4F finish = vary(d.finishColor, d.finishColorVariance);
    p.color = start;
    p.colorDelta = {(finish.r - start.r) * perSecond, (finish.g - start.g) * perSecond,
                    (finish.b - start.b) * perSecond, (finish.a - start.a) * perSecond};

    p.size = std::max(0.0f, d.startSize + d.startSizeVariance * random11());
    if (d.finishSize != START_SIZE_EQUAL_TO_END_SIZE) {
        float finishSize = std::max(0.0f, d.finishSize + d.finishSizeVariance * random11());
        p.sizeDelta = (finishSize - p.size) * perSecond;
    }
    p.rotation = d.rotationStart + d.rotationStartVariance * random11();
    const float finishRotation = d.rotationEnd + d.rotationEndVariance * random11();
    p.rotationDelta = (finishRotation - p.rotation) * perSecond;

    if (d.emitterType == ParticleDescription::EmitterType::GRAVITY) {
        const float angle = radians(d.angle + d.angleVariance * random11());
        const float speed = d.speed + d.speedVariance * random11();
        p.velocity = Vec2(std::cos(angle), std::sin(angle)) * speed;
        p.radialAcceleration = d.radialAcceleration + d.radialAccelerationVariance * random11();
        p.tangentialAcceleration = d.tangentialAcceleration + d.tangentialAccelerationVariance * random11();
        // atan2 measures counter-clockwise but draw() turns clockwise, hence the minus: a velocity
        // straight up gives -90. This replaces the start rotation drawn above.
        if (d.rotationIsDirection) p.rotation = -std::atan2(p.velocity.y, p.velocity.x) * 180.0f / kPi;
    } else {
        p.radius = d.startRadius + d.startRadiusVariance * random11();
        if (d.endRadius >= 0) p.radiusDelta = (d.endRadius + d.endRadiusVariance * random11() - p.radius) * perSecond;
        // The position on the circle is not computed here; advance() sets it from radius and
        // angle, and update() runs that on a new living particle before it is drawn.
        p.radiusAngle = radians(d.angle + d.angleVariance * random11());
        p.radiusAngleDelta = radians(d.rotatePerSecond + d.rotatePerSecondVariance * random11());
    }
    particles_.push_back(p);
}

void ParticleSystem::advance(Particle& p, float dt) const
{
    const ParticleDescription& d = description_;
    if (d.emitterType == ParticleDescription::EmitterType::GRAVITY) {
        Vec2 radial;
        // Exactly at the origin there is no outward direction, and dividing by the length would
        // give NaN that never leaves the position.
        if (float length = p.position.length(); length > 0) radial = p.position / length;
        // The radial direction turned a quarter counter-clockwise: (1, 0) becomes (0, 1).
        const Vec2 tangential(-radial.y, radial.x);
        const Vec2 acceleration = radial * p.radialAcceleration + tangential * p.tangentialAcceleration + d.gravity;
        // Velocity changes before position, so the step already uses the new velocity; swapping
        // the two lines alters every path.
        p.velocity += acceleration * dt;
        p.position += p.velocity * dt;
    } else {
        p.radiusAngle += p.radiusAngleDelta * dt;
        p.radius += p.radiusDelta * dt;
        // Both signs are negative, so angle 0 lies to the left of the source: radius 50 gives an
        // offset of (-50, 0).
        p.position = d.sourcePosition + Vec2(-std::cos(p.radiusAngle), -std::sin(p.radiusAngle)) * p.radius;
    }
    p.color.r += p.colorDelta.r * dt;
    p.color.g += p.colorDelta.g * dt;
    p.color.b += p.colorDelta.b * dt;
    p.color.a += p.colorDelta.a * dt;
    p.size = std::max(0.0f, p.size + p.sizeDelta * dt);
    p.rotation += p.rotationDelta * dt;
}

void ParticleSystem::update(float dt)
{
    const size_t capacity = size_t(std::max(0, description_.maxParticles));
    if (active_ && description_.emissionRate > 0) {
        // Time only builds up towards the next particle while there is room for it.
        if (particles_.size() < capacity) emitCounter_ += dt * description_.emissionRate;
        // At 90 per second and steps of 1/60 s the credit grows by 1.5: one particle now with 0.5
        // carried over, then two in the next step. When the system is full, the remaining credit
        // waits for a free place.
        while (particles_.size() < capacity && emitCounter_ >= 1.0f - kStepSlack) {
            emitParticle();
            emitCounter_ -= 1.0f;
        }
        elapsed_ += dt;
        // Checked after emission, so the final step still emits its share, and a duration of 0
        // gives a single step of emission. Negative durations never stop here.
        if (description_.duration >= 0 && elapsed_ >= description_.duration - kStepSlack) stopSystem();
    }

    for (Particle& p : particles_) {
        p.timeToLive -= dt;
        if (p.timeToLive > 0) advance(p, dt);
    }
    // Keeps the order of the survivors, so particles are still drawn oldest first.
    std::erase_if(particles_, [](const Particle& p) { return p.timeToLive <= 0; });

    if (!active_ && particles_.empty() && autoRemoveOnFinish_ && getParent()) {
        unscheduleUpdate();
        // The parent may hold the last reference: nothing of this object is touched after this.
        removeFromParentAndCleanup(true);
    }
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    if (!texture_ || particles_.empty()) return;

    // Where each particle's birth origin lies in this node's space now.
    AffineTransform back;
    // Undoing the node's present transform pins a particle to its birthplace. If the node was at
    // world x 100 and is now at 130, the origin maps to -30, and nodeToWorld brings it back to
    // 100.
    if (positionType_ == PositionType::FREE) back = nodeToWorld.inverse();
    else if (positionType_ == PositionType::RELATIVE) back = getParentToNodeTransform();

    const Size& size = textureRect_.size;
    // Listed from bottom left round to top left, in step with `corners` below; reordering one
    // without the other twists the picture.
    const Vec2 uv[4] = {
        textureCoordinateOf(*texture_, textureRect_, textureRotated_, Vec2(0, size.height)),
        textureCoordinateOf(*texture_, textureRect_, textureRotated_, Vec2(size.width, size.height)),
        textureCoordinateOf(*texture_, textureRect_, textureRotated_, Vec2(size.width, 0)),
        textureCoordinateOf(*texture_, textureRect_, textureRotated_, Vec2(0, 0)),
    };
    const Color3B& tint = getDisplayedColor();
    const float opacity = getDisplayedOpacity() / 255.0f;

    // Indices restart for each batch: 20000 particles would go out as 16384 and then 3616.
    for (size_t first = 0; first < particles_.size(); first += kParticlesPerBatch) {
        const size_t count = std::min(kParticlesPerBatch, particles_.size() - first);
        vertices_.clear();
        indices_.clear();
        for (size_t i = 0; i < count; ++i) {
            const Particle& p = particles_[first + i];
            const Vec2 centre = positionType_ == PositionType::GROUPED ? p.position : p.position + back.apply(p.origin);
            const float half = p.size * 0.5f;
            // Clockwise turn with y up.
            const float turn = radians(p.rotation), c = std::cos(turn), s = std::sin(turn);
            const Color4B color(toByte(p.color.r * tint.r / 255.0f), toByte(p.color.g * tint.g / 255.0f),
                                toByte(p.color.b * tint.b / 255.0f), toByte(p.color.a * opacity));
            const Vec2 corners[4] = {Vec2(-half, -half), Vec2(half, -half), Vec2(half, half), Vec2(-half, half)};
            // The last particle of a full batch starts at 65532, so its fourth corner is 65535,
            // the largest 16-bit index.
            const auto base = uint16_t(vertices_.size());
            for (int k = 0; k < 4; ++k) {
                // With a turn of 90 degrees c is 0 and s is 1, so the top right corner (half,
                // half) goes to (half, -half), the bottom right.
                const Vec2 corner(corners[k].x * c + corners[k].y * s, -corners[k].x * s + corners[k].y * c);
                vertices_.push_back({nodeToWorld.apply(centre + corner), color, uv[k]});
            }
            for (uint16_t index : {0, 1, 2, 0, 2, 3}) indices_.push_back(uint16_t(base + index));
        }
        // The pointers lead into buffers that the next batch or the next draw refills, so their
        // contents hold only until then.
        renderer.drawTriangles(texture_.get(), vertices_.data(), int(vertices_.size()), indices_.data(),
                               int(indices_.size()), description_.blend);
    }
}

} // namespace engine
