/*
 * Sizes a decoration to its tiles less one point and stands its picture on the middle of the
 * bottom edge, shifted by the catalogue offsets.
 */
#include "platformer/objects/decoration.h"

#include "platformer/level_session.h"
#include "platformer/objects/object_picture.h"

bool Decoration::initWith(DormantObject*, LevelSession* session)
{
    const CatalogueEntry& d = getData();
    const float s = static_cast<float>(session->getMap()->getSizeTile());
    setContentSize(engine::Size(d.w * s - 1, d.h * s - 1));
    auto picture = createObjectPicture(d);
    picture->setAnchorPoint(engine::Vec2(0.5f, 0));
    picture->setPosition(getContentSize().width / 2 + static_cast<float>(d.offset_x), static_cast<float>(d.offset_y));
    // Full opacity is 255, so 120 is a little under half strength.
    if (d.zOrder < -1) picture->setOpacity(120);
    addChild(picture);
    return true;
}
