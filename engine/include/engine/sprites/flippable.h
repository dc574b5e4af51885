#pragma once
// Something that can be mirrored left-to-right or top-to-bottom without changing its scale
// (sprites); the flip actions act through this face.
namespace engine {

class Flippable {
public:
    virtual ~Flippable() = default;
    virtual void setFlippedX(bool flipped) = 0;
    virtual void setFlippedY(bool flipped) = 0;
};

} // namespace engine
