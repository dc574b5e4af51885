#pragma once
// What every drawing node talks to. Nodes hand over triangles in world design units (y up); the
// renderer maps them to its pixels, merges consecutive draws that share texture, blend and clip,
// and counts what a frame cost.
#include <cstdint>

#include "engine/render/blend.h"
#include "engine/scene/geometry.h"

namespace engine {

class Texture2D;

struct Vertex {
    Vec2 position;  // world design units, y up
    Color4B color;  // straight alpha; multiplies the texture
    Vec2 texCoord;  // 0..1, (0, 0) = top-left of the texture
};

struct RenderStats {
    int drawCalls = 0;       // batches sent to the device
    int textureSwitches = 0; // batches whose texture differs from the batch before (the first counts)
    int triangles = 0;
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // Starts a frame: resets the stats and, unless turned off, clears to the clear colour.
    virtual void beginFrame() = 0;
    // Flushes what is pending and shows (or keeps) the frame.
    virtual void endFrame() = 0;

    // texture null = untextured (the vertex colours alone). Indices refer to the given vertices.
    virtual void drawTriangles(Texture2D* texture, const Vertex* vertices, int vertexCount,
                               const uint16_t* indices, int indexCount, BlendFunc blend) = 0;

    // Clip rectangles nest: each new one is intersected with the current one.
    virtual void pushClipRect(const Rect& worldRect) = 0;
    virtual void popClipRect() = 0;

    // Stats of the frame being drawn, or of the last one once it has ended.
    virtual const RenderStats& getStats() const = 0;

    // The design-unit area that fills the renderer's pixels.
    virtual void setDesignSize(const Size& size) = 0;
    virtual Size getDesignSize() const = 0;
    // Size of the drawing surface in pixels; one pixel per design unit unless the renderer knows
    // better. Pictures painted for the screen (text) use it to match the pixel density.
    virtual Size getPixelSize() const { return getDesignSize(); }
    virtual void setClearColor(const Color4B& color) = 0;
    virtual void setClearsOnBegin(bool clears) = 0;
};

} // namespace engine
