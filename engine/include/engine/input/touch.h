#pragma once
// One finger on the screen, from touch-down to lift. Locations are in design units, y up.
// Touches are reference counted so that a widget can keep the touch it is tracking.
#include "engine/ref.h"
#include "engine/scene/geometry.h"

namespace engine {

class Touch : public Ref {
public:
    Touch(int id, const Vec2& location) : id_(id), location_(location), previous_(location), start_(location) {}

    int getId() const { return id_; }
    const Vec2& getLocation() const { return location_; }
    const Vec2& getPreviousLocation() const { return previous_; }
    const Vec2& getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }

    // The previous location becomes the current one, the current one the given point.
    void moveTo(const Vec2& location)
    {
        previous_ = location_;
        location_ = location;
    }

private:
    int id_;
    Vec2 location_;
    Vec2 previous_;
    Vec2 start_;
};

} // namespace engine
