#pragma once
// The picture of a catalogue entry: a sprite frame or a loose file, as the entry says.
#include "engine/sprites/sprite.h"
#include "platformer/catalogue_entry.h"

engine::RefPtr<engine::Sprite> createObjectPicture(const CatalogueEntry& entry);
