#pragma once
// Actions that take no time. In a sequence they run on the step that reaches their place.
#include <functional>

#include "engine/actions/action.h"
#include "engine/scene/geometry.h"

namespace engine {

class CallFunc : public ActionInstant {
public:
    static RefPtr<CallFunc> create(std::function<void()> callback);
    void update(float t) override;

private:
    std::function<void()> callback_;
};

class Show : public ActionInstant {
public:
    static RefPtr<Show> create();
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static RefPtr<Hide> create();
    void update(float t) override;
};

class Place : public ActionInstant {
public:
    static RefPtr<Place> create(const Vec2& position);
    void update(float t) override;

private:
    Vec2 position_;
};

// Removes the node from its parent, by default with cleanup.
class RemoveSelf : public ActionInstant {
public:
    static RefPtr<RemoveSelf> create(bool cleanup = true);
    void update(float t) override;

private:
    bool cleanup_ = true;
};

// Mirror a node that is Flippable (sprites); other nodes are left alone.
class FlipX : public ActionInstant {
public:
    static RefPtr<FlipX> create(bool flipped);
    void update(float t) override;

private:
    bool flipped_ = false;
};

class FlipY : public ActionInstant {
public:
    static RefPtr<FlipY> create(bool flipped);
    void update(float t) override;

private:
    bool flipped_ = false;
};

} // namespace engine
