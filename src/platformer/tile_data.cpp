#include "platformer/tile_data.h"

void TileData::setId(int8_t id)
{
    if (id == id_) return;
    id_ = id;
    if (id == kEmpty) {
        if (picture_) picture_->setVisible(false);
        return;
    }
    clearPicture();
}

void TileData::setIdForGame(const std::vector<TileData>&, int, int, int, int)
{
}

void TileData::setShown(bool shown)
{
    if (picture_) picture_->setVisible(shown && id_ != kEmpty);
}

void TileData::clearPicture()
{
    if (picture_ && picture_->getParent()) picture_->removeFromParent();
    picture_.reset();
}
