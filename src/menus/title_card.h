#pragma once
// The first screen while the full start screen is not in the game: a night sky, falling snow
// and the game's name, so that start-up shows the real look rather than an empty window.
#include "engine/node.h"

class TitleCard : public engine::Node {
public:
    static engine::RefPtr<TitleCard> create();
    bool init() override;
};
