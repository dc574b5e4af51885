#pragma once
// Builds the atlas's two outputs from placed pictures: the premultiplied page and the frame list
// (an XML property list naming each frame's rectangle on the page).
#include "atlas_layout.h"

#include "engine/render/texture_container.h"

#include <cstdint>
#include <string>
#include <vector>

namespace atlas {

struct Picture {
    std::string frameName;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // straight alpha, rows top to bottom
};

// Scales each colour by its alpha, rounding to nearest.
void premultiply(std::vector<uint8_t>& rgba);

// The page with every picture copied to its placement (same order as pictures), premultiplied.
engine::RgbaImage composePage(const std::vector<Picture>& pictures, const PageLayout& layout);

// The frame list; textureName is the page's file name as the list refers to it.
std::string frameList(const std::vector<Picture>& pictures, const PageLayout& layout, const std::string& textureName);

} // namespace atlas
