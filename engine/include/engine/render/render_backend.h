#pragma once
// The two renderers the game draws through. Both sit on SDL's 2D renderer so that the window and
// an off-screen surface turn the same node tree into the same picture: tests and render textures
// see exactly what the player sees.
#include <memory>
#include <string>

#include "engine/render/renderer.h"
#include "engine/render/texture_container.h"

struct SDL_Window;

namespace engine {

class RenderBackend : public Renderer {
public:
    Size getPixelSize() const override = 0;
    // Flushes what is pending and clears the whole surface (clip ignored).
    virtual void clear(const Color4B& color) = 0;
    // The picture drawn so far, straight alpha, top row first; empty on failure. For a window,
    // read before endFrame, since presenting leaves the back buffer undefined.
    virtual RgbaImage readPixels() = 0;
    // Writes readPixels() as a PNG file; false (and one log line) on failure.
    virtual bool savePng(const std::string& path) = 0;
    // Draws into this part of the surface only (pixels, origin top-left), the rest staying black:
    // a window of another shape than the picture shows it letterboxed. The pixel size, the
    // clips and readPixels then all mean the viewport. An empty rectangle is the whole surface.
    virtual void setViewport(const Rect& pixels) = 0;
};

// Which renderer a window draws its frames quicker through, when that is known beforehand.
enum class WindowRendererChoice { kUnknown, kAccelerated, kSoftware };

// Opens a hidden window of its own and finds out, in this process, which renderer a window
// should use: the accelerated one unless it draws through a GL driver that rasterises on the
// processor and the software renderer draws our frames quicker. Needs SDL's video started.
WindowRendererChoice probeWindowRenderer();

// The renderer chosen beforehand, else an accelerated renderer where the system has one and
// SDL's software renderer otherwise (weighing the two, as the probe does, when the accelerated
// one draws on the processor). Null on failure.
std::unique_ptr<RenderBackend> createWindowRenderer(SDL_Window* window,
                                                    WindowRendererChoice choice = WindowRendererChoice::kUnknown);
// A software renderer on a surface of its own; needs no video device. Null on failure.
std::unique_ptr<RenderBackend> createOffscreenRenderer(int pixelWidth, int pixelHeight);

} // namespace engine
