#pragma once
// A parallax strip: copies of one picture side by side, moved by a share of the map's scroll
// and wrapped so they always cover the screen.
#include <string>

#include "engine/scene/node.h"

class ParallaxStrip : public engine::Node {
public:
    bool initWith(const std::string& pictureFile, float visibleWidth);
    // Follows the session's map.
    void updateWith(float mapX);

    void setScaleBack(float scale) { scale_ = scale; }
    void setParallax(float factor) { parallax_ = factor; }
    float getTileWidth() const { return tileWidth_; }
    engine::Node* getStrip() const { return strip_; }

private:
    engine::Node* strip_ = nullptr;
    float tileWidth_ = -1;
    float scale_ = 1;
    float parallax_ = 0.5f;
};
