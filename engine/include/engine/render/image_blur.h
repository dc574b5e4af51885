#pragma once
// A soft blur for backdrops, done on the picture itself because our renderer has no shader stage.
// Each pixel becomes the weighted mean of samples taken every radius / samples pixels out to the
// radius along both axes, the weight falling linearly from the centre to zero at the radius (a
// tent), so the result has no hard box edges. Pixels past the border repeat the border. Colours
// are averaged by alpha, so transparent neighbours do not darken an edge.
#include "engine/render/texture_container.h"

namespace engine {

// A copy of the picture when radius <= 0 or samples < 1.
RgbaImage blurImage(const RgbaImage& image, float radius, int samples);

} // namespace engine
