#pragma once
// The root of what the director shows: a node as large as the visible area, placed by its
// lower-left corner.
#include "engine/scene/node.h"

namespace engine {

class Scene : public Node {
public:
    static RefPtr<Scene> create();
    bool init() override;
};

using ScenePtr = RefPtr<Scene>;

} // namespace engine
