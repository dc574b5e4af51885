#include "engine/platform/letterbox.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// 20:9, the long side of the narrowest phones.
constexpr float kWidestAspect = 20.0f / 9.0f;

} // namespace

Vec2 Letterbox::toDesign(float x, float y) const
{
    if (viewport.size.width <= 0 || viewport.size.height <= 0) return {};
    // Per axis, as the renderer maps the area onto the viewport's whole pixels.
    return {(x - viewport.origin.x) * area.width / viewport.size.width,
            (viewport.getMaxY() - y) * area.height / viewport.size.height};
}

Letterbox fitLetterbox(const Size& windowSize, const Size& designArea)
{
    if (windowSize.width <= 0 || windowSize.height <= 0 || designArea.width <= 0 || designArea.height <= 0)
        return {Rect(), designArea};
    const float scale = std::min(windowSize.width / designArea.width, windowSize.height / designArea.height);
    const Size shown(designArea.width * scale, designArea.height * scale);
    // Whole pixels: a bar half a pixel wide would blur the picture's edge.
    const float left = std::floor((windowSize.width - shown.width) * 0.5f);
    const float top = std::floor((windowSize.height - shown.height) * 0.5f);
    return {Rect(left, top, windowSize.width - 2 * left, windowSize.height - 2 * top), designArea};
}

Size visibleAreaForWindow(const Size& windowSize, const Size& designSize)
{
    if (windowSize.width <= 0 || windowSize.height <= 0 || designSize.height <= 0) return designSize;
    const float narrowest = designSize.width / designSize.height;
    const float aspect = std::clamp(windowSize.width / windowSize.height, narrowest, std::max(narrowest, kWidestAspect));
    return {designSize.height * aspect, designSize.height};
}

} // namespace engine
