/*
 * Compares the waiting cell's box with the camera's box, enlarged on every side, and marks the
 * change as done when they no longer meet.
 */
#include "platformer/tile_dynamic_wait.h"

#include "platformer/level_session.h"

bool TileDynamicWait::initWith(int id, int column, int row)
{
    id_ = id;
    column_ = column;
    row_ = row;
    return true;
}

void TileDynamicWait::updateEnd(LevelSession* session, engine::Node* camera)
{
    const float s = static_cast<float>(session->getMap()->getSizeTile());
    engine::Rect tile(column_ * s, row_ * s, s, s);
    engine::Rect view(camera->getPosition(), camera->getContentSize());
    // With s 32, a 480 x 320 view at (100, 0) grows to 608 x 448 at (36, -64).
    engine::Rect grown(view.origin.x - 2 * s, view.origin.y - 2 * s, view.size.width + 4 * s, view.size.height + 4 * s);
    // done_ is not cleared again if the camera comes back.
    if (!tile.intersectsRect(grown)) done_ = true;
}
