/*
 * Turns the XML text of a particle plist into a ParticleDescription. The dictionary is first
 * flattened into a map of strings, and a Reader over that map then converts entries on demand,
 * with a fallback for an absent or unreadable one. Parsing fails outright for malformed XML, a
 * missing dictionary or a particle count above the cap; other odd values end in a default or are
 * taken as they are. ParticleSystem relies on some of those defaults as signals, such as a
 * negative duration or end radius.
 */
#include "engine/particles/particle_description.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>

namespace engine {
namespace {

using Values = std::map<std::string, std::string>;

// The plist as key -> text; booleans become "1" and "0" so that they read like numbers.
Values readDict(const tinyxml2::XMLElement* dict)
{
    Values values;
    for (const auto* key = dict->FirstChildElement("key"); key; key = key->NextSiblingElement("key")) {
        // The value is whatever element directly follows the key. A key that occurs twice keeps
        // its last value, because the map entry is overwritten.
        const auto* value = key->NextSiblingElement();
        if (!value || !key->GetText()) continue;
        std::string kind = value->Name();
        const char* text = value->GetText();
        values[key->GetText()] = kind == "true" ? "1" : kind == "false" ? "0" : text ? text : "";
    }
    return values;
}

class Reader {
public:
    explicit Reader(const Values& values) : values_(values) {}
    // True also for a key whose value is empty, while number() treats that same entry as missing
    // and returns its fallback.
    bool has(const char* key) const { return values_.count(key) != 0; }
    // strtof reads the longest numeric prefix, so "12px" gives 12; text without a leading number
    // leaves end at the start and yields the fallback.
    float number(const char* key, float fallback = 0) const
    {
        auto it = values_.find(key);
        if (it == values_.end() || it->second.empty()) return fallback;
        char* end = nullptr;
        float v = std::strtof(it->second.c_str(), &end);
        return end == it->second.c_str() ? fallback : v;
    }
    // Counts and GL constants: a number the file writes beyond int (or inf, nan) would make the
    // conversion undefined, so it reads as if the key were missing.
    int integer(const char* key, int fallback = 0) const
    {
        const float v = number(key, float(fallback));
        // float(INT_MAX) rounds up to 2147483648, which no longer fits an int, hence >= at the
        // top. INT_MIN is exact as a float, so < is enough at the bottom.
        if (!std::isfinite(v) || v < float(std::numeric_limits<int>::min()) || v >= float(std::numeric_limits<int>::max()))
            return fallback;
        // Truncates towards zero: "2.9" reads as 2.
        return int(v);
    }
    std::string text(const char* key) const
    {
        auto it = values_.find(key);
        return it == values_.end() ? std::string() : it->second;
    }
    Color4F color(const std::string& prefix, Color4F fallback) const
    {
        // Each channel falls back by itself, so a file that gives only startColorRed keeps the
        // other three channels of the fallback.
        return {number((prefix + "Red").c_str(), fallback.r), number((prefix + "Green").c_str(), fallback.g),
                number((prefix + "Blue").c_str(), fallback.b), number((prefix + "Alpha").c_str(), fallback.a)};
    }

private:
    // A reference, not a copy: the map has to outlive the Reader.
    const Values& values_;
};

} // namespace

// Maps a GL blend constant to the engine's enum, for example 0x302 to SRC_ALPHA. An unlisted
// number gives nullopt, which lets the caller keep its default.
std::optional<BlendFactor> blendFactorFromGl(int glConstant)
{
    switch (glConstant) {
    case 0: return BlendFactor::ZERO;
    case 1: return BlendFactor::ONE;
    case 0x300: return BlendFactor::SRC_COLOR;
    case 0x301: return BlendFactor::ONE_MINUS_SRC_COLOR;
    case 0x302: return BlendFactor::SRC_ALPHA;
    case 0x303: return BlendFactor::ONE_MINUS_SRC_ALPHA;
    case 0x304: return BlendFactor::DST_ALPHA;
    case 0x305: return BlendFactor::ONE_MINUS_DST_ALPHA;
    case 0x306: return BlendFactor::DST_COLOR;
    case 0x307: return BlendFactor::ONE_MINUS_DST_COLOR;
    default: return std::nullopt;
    }
}

std::optional<ParticleDescription> parseParticleDescription(const std::string& xml, std::string* error)
{
    auto fail = [error](const char* why) -> std::optional<ParticleDescription> {
        if (error) *error = why;
        return std::nullopt;
    };
    tinyxml2::XMLDocument document;
    if (document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return fail("not well-formed XML");
    const auto* plist = document.FirstChildElement("plist");
    // A bare dict at the top level is accepted too, but only when there is no plist element at
    // all.
    const auto* dict = plist ? plist->FirstChildElement("dict") : document.FirstChildElement("dict");
    if (!dict) return fail("no property list dictionary");
    const Values values = readDict(dict);
    Reader in(values);

    ParticleDescription d;
    // A negative count becomes 0, whereas one above the cap rejects the whole file instead of
    // being cut down.
    d.maxParticles = std::max(0, in.integer("maxParticles"));
    if (d.maxParticles > ParticleDescription::kMostParticles) return fail("maxParticles beyond its cap");
    // A missing duration becomes -1, and ParticleSystem::update stops by time only when the
    // duration is 0 or more, so such an effect runs on until it is stopped.
    d.duration = in.number("duration", -1);
    d.lifespan = std::max(0.0f, in.number("particleLifespan"));
    d.lifespanVariance = in.number("particleLifespanVariance");
    // Without an explicit rate, the rate is chosen so that births balance deaths at full count:
    // 100 particles living 2 s give 50 per second. A zero lifespan would divide by zero, so it
    // gives rate 0.
    d.emissionRate = in.has("emissionRate") ? std::max(0.0f, in.number("emissionRate"))
                     : d.lifespan > 0           ? float(d.maxParticles) / d.lifespan
                                                : 0.0f;
    d.angle = in.number("angle");
    d.angleVariance = in.number("angleVariance");
    d.sourcePosition = Vec2(in.number("sourcePositionx"), in.number("sourcePositiony"));
    d.sourcePositionVariance = Vec2(in.number("sourcePositionVariancex"), in.number("sourcePositionVariancey"));
    d.startSize = in.number("startParticleSize");
    d.startSizeVariance = in.number("startParticleSizeVariance");
    d.finishSize = in.number("finishParticleSize", -1);
    d.finishSizeVariance = in.number("finishParticleSizeVariance");
    d.startColor = in.color("startColor", Color4F{1, 1, 1, 1});
    d.startColorVariance = in.color("startColorVariance", Color4F{0, 0, 0, 0});
    d.finishColor = in.color("finishColor", Color4F{1, 1, 1, 1});
    d.finishColorVariance = in.color("finishColorVariance", Color4F{0, 0, 0, 0});
    d.rotationStart = in.number("rotationStart");
    d.rotationStartVariance = in.number("rotationStartVariance");
    d.rotationEnd = in.number("rotationEnd");
    d.rotationEndVariance = in.number("rotationEndVariance");
    auto source = blendFactorFromGl(in.integer("blendFuncSource", 0x302));
    auto destination = blendFactorFromGl(in.integer("blendFuncDestination", 0x303));
    // Both factors must be known; one unknown constant leaves the description's default pair in
    // place rather than mixing it with half of the file's.
    if (source && destination) d.blend = BlendFunc{*source, *destination};
    d.emitterType = in.integer("emitterType") == 1 ? ParticleDescription::EmitterType::RADIUS
                                                        : ParticleDescription::EmitterType::GRAVITY;
    d.gravity = Vec2(in.number("gravityx"), in.number("gravityy"));
    d.speed = in.number("speed");
    d.speedVariance = in.number("speedVariance");
    d.radialAcceleration = in.number("radialAcceleration");
    // The variance keys of both accelerations are shortened to "Accel", unlike the keys of their
    // base values. Spelling them out here would silently read 0.
    d.radialAccelerationVariance = in.number("radialAccelVariance");
    d.tangentialAcceleration = in.number("tangentialAcceleration");
    d.tangentialAccelerationVariance = in.number("tangentialAccelVariance");
    // Works for a plist boolean as well as for a number, since readDict stores true as "1".
    d.rotationIsDirection = in.number("rotationIsDir") != 0;
    // Particles travel from maxRadius to minRadius, so the file's maximum is the start and its
    // minimum the end.
    d.startRadius = in.number("maxRadius");
    d.startRadiusVariance = in.number("maxRadiusVariance");
    // -1 tells emitParticle that there is no end radius, so it computes no radius change. A real 0
    // is different: it makes particles move in to the centre.
    d.endRadius = in.has("minRadius") ? in.number("minRadius") : -1;
    d.endRadiusVariance = in.number("minRadiusVariance");
    d.rotatePerSecond = in.number("rotatePerSecond");
    d.rotatePerSecondVariance = in.number("rotatePerSecondVariance");
    d.textureFileName = in.text("textureFileName");
    d.textureImageData = in.text("textureImageData");
    return d;
}

} // namespace engine
