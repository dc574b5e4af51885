#pragma once
// An integer that can ride the notification bus as a payload (login states, user-info kinds).
#include <cstdint>

#include "engine/ref.h"

class BoxedInt : public engine::Ref {
public:
    explicit BoxedInt(int32_t value) : value_(value) {}
    int32_t getValue() const { return value_; }

private:
    int32_t value_;
};
