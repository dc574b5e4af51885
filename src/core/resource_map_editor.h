#pragma once
// Loading of the shared sprite atlas that every screen draws from.
#include <string>

class ResourceMapEditor {
public:
    // Gives the texture loader the key of the game's enciphered textures, declares that they
    // carry premultiplied alpha, and adds the atlas's frames to the sprite-frame cache.
    // False (with a log line from the loader) when the atlas cannot be read; error, when given,
    // receives a sentence for the player saying what is wrong.
    static bool loadLevelSpriteFrameCache(std::string* error = nullptr);
};
