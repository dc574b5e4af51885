#pragma once
// Blend functions, named after the classic source/destination factor pairs so that the game can
// ask for exactly the blend its artists chose. How each pair is shown is the renderer's business.
#include <cstdint>

namespace engine {

enum class BlendFactor : uint8_t {
    ZERO,
    ONE,
    SRC_COLOR,
    ONE_MINUS_SRC_COLOR,
    SRC_ALPHA,
    ONE_MINUS_SRC_ALPHA,
    DST_COLOR,
    ONE_MINUS_DST_COLOR,
    DST_ALPHA,
    ONE_MINUS_DST_ALPHA,
};

struct BlendFunc {
    BlendFactor src = BlendFactor::SRC_ALPHA;
    BlendFactor dst = BlendFactor::ONE_MINUS_SRC_ALPHA;
    constexpr bool operator==(const BlendFunc&) const = default;

    static const BlendFunc ALPHA_NON_PREMULTIPLIED; // src alpha, 1 - src alpha: the normal blend
    static const BlendFunc ALPHA_PREMULTIPLIED;     // one, 1 - src alpha
    static const BlendFunc ADDITIVE;                // src alpha, one
    static const BlendFunc MULTIPLY;                // dst colour, 1 - src alpha
    static const BlendFunc DISABLE;                 // one, zero: the picture replaces what is below
};
inline constexpr BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{BlendFactor::SRC_ALPHA, BlendFactor::ONE_MINUS_SRC_ALPHA};
inline constexpr BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{BlendFactor::ONE, BlendFactor::ONE_MINUS_SRC_ALPHA};
inline constexpr BlendFunc BlendFunc::ADDITIVE{BlendFactor::SRC_ALPHA, BlendFactor::ONE};
inline constexpr BlendFunc BlendFunc::MULTIPLY{BlendFactor::DST_COLOR, BlendFactor::ONE_MINUS_SRC_ALPHA};
inline constexpr BlendFunc BlendFunc::DISABLE{BlendFactor::ONE, BlendFactor::ZERO};

// Nodes that draw with a blend function (sprites, colour layers, particles) share this face, so
// that effects can switch a picture to additive without knowing its concrete kind.
class BlendProtocol {
public:
    virtual ~BlendProtocol() = default;
    virtual void setBlendFunc(const BlendFunc& blend) = 0;
    virtual const BlendFunc& getBlendFunc() const = 0;
};

} // namespace engine
