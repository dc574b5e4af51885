#pragma once
// Finds the picture a particle file names: a sprite frame or a picture file of that name, else
// the picture embedded in the file itself, else a soft round dot so that the effect still shows.
#include <string>

#include "engine/render/texture.h"
#include "engine/scene/geometry.h"

namespace engine {

struct ParticleTexture {
    Texture2DPtr texture;
    Rect rect; // pixels in the texture
    bool rotated = false;
};

ParticleTexture resolveParticleTexture(const std::string& textureFileName, const std::string& embeddedImage);

// base64 text of a picture file, gzip- or zlib-compressed or not; empty on malformed input.
std::vector<uint8_t> decodeEmbeddedImage(const std::string& base64);

} // namespace engine
