#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#include "engine/render/image.h"
#include "engine/log.h"
#include "engine/render/render_backend.h"
#include "render/quad_blitter.h"
#include "render/triangle_clip.h"
#include "render/upright_quad.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

// Longest triangle edge, in pixels, that goes to SDL in one piece; see triangle_clip.h.
constexpr float kMaxTriangleEdge = 256;

bool isSmall(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c)
{
    auto shortEnough = [](const SDL_Vertex& p, const SDL_Vertex& q) {
        return std::abs(p.position.x - q.position.x) <= kMaxTriangleEdge * 0.7f &&
               std::abs(p.position.y - q.position.y) <= kMaxTriangleEdge * 0.7f;
    };
    return shortEnough(a, b) && shortEnough(b, c) && shortEnough(c, a);
}

// SDL's software renderer knows only a handful of fixed blend modes, and the window must look
// like the off-screen surface, so every blend function the game asks for is shown through one of
// them. Our textures are straight alpha in memory; each mapping is chosen for that:
// - (src alpha, 1 - src alpha), the normal blend: SDL's BLEND, exactly.
// - (one, 1 - src alpha), premultiplied: the artists pick it for premultiplied pictures, where
//   colour × alpha is already in the pixels. SDL's BLEND multiplies our straight colour by alpha
//   on the way, so the result is the same picture.
// - (src alpha, one) and (one, one), additive: SDL's ADD (colour × alpha added to the destination)
//   is exact for the first and, as above, for premultiplied pictures for the second.
// - (dst colour, 1 - src alpha), multiply: SDL's MUL computes src·dst + dst·(1 - src alpha). That is
//   exact only when the source colour is premultiplied, so multiplied draws use a premultiplied
//   copy of the texture and premultiplied vertex colours; straight colours would brighten the
//   half-transparent edges and every faded icon.
// - (dst colour, zero): SDL's MOD, exactly.
// - (one, zero), no blending: SDL's NONE copies the source as it is, so it too gets the
//   premultiplied copy: the surface keeps colour × alpha everywhere (see clear), and an opaque
//   picture, the usual case, is unchanged by it.
// Any other pair falls to the nearest of these by its destination factor.
SDL_BlendMode toSdlBlendMode(const BlendFunc& blend)
{
    if (blend.dst == BlendFactor::ONE) return SDL_BLENDMODE_ADD;
    if (blend.src == BlendFactor::DST_COLOR || blend.dst == BlendFactor::SRC_COLOR)
        return blend.dst == BlendFactor::ZERO || blend.src == BlendFactor::ZERO ? SDL_BLENDMODE_MOD
                                                                               : SDL_BLENDMODE_MUL;
    if (blend.dst == BlendFactor::ZERO) return SDL_BLENDMODE_NONE;
    return SDL_BLENDMODE_BLEND;
}

uint8_t premultiplyChannel(uint8_t channel, uint8_t alpha)
{
    return uint8_t((unsigned(channel) * alpha + 127) / 255);
}

// The device copies of one texture for one renderer: the straight pixels, and a premultiplied
// version made only when the texture is first drawn multiplied or unblended.
class SdlTextureCopy final : public BackendTexture {
public:
    explicit SdlTextureCopy(std::weak_ptr<SDL_Renderer> owner) : owner_(std::move(owner)) {}
    ~SdlTextureCopy() override
    {
        // A destroyed renderer has already freed its textures.
        if (owner_.lock()) {
            if (straight) SDL_DestroyTexture(straight);
            if (premultiplied) SDL_DestroyTexture(premultiplied);
        }
    }

    bool isOrphaned() const override { return owner_.expired(); }

    SDL_Texture* straight = nullptr;
    SDL_Texture* premultiplied = nullptr;
    uint32_t premultipliedVersion = 0;
    // The texels ready for our own blitter, made when a version of the pixels is drawn a second
    // time: a picture drawn once (a captured screen being reduced) is not worth it. Blends and
    // plain copies round colour × alpha differently, as SDL does, so each has its own.
    struct Prepared {
        std::vector<uint32_t> texels;
        uint32_t version = 0;
    };
    Prepared blendReady, copyReady;
    uint32_t drawnVersion = 0;
    int drawsOfVersion = 0;

private:
    std::weak_ptr<SDL_Renderer> owner_;
};

std::atomic<uint64_t> nextRendererId{1};

class SdlRenderBackend final : public RenderBackend {
public:
    // surface: the off-screen surface the renderer draws on (owned), or null for a window.
    SdlRenderBackend(SDL_Renderer* renderer, SDL_Surface* surface, SDL_Window* window = nullptr)
        : renderer_(renderer, SDL_DestroyRenderer), surface_(surface), window_(window), id_(nextRendererId++)
    {
        SDL_RendererInfo info{};
        software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
        RgbaImage white;
        white.width = white.height = 1;
        white.rgba = {255, 255, 255, 255};
        white_ = Texture2D::create(std::move(white));
        updatePixelSize();
        designSize_ = pixelSize_;
    }

    ~SdlRenderBackend() override
    {
        batchSource_.reset();
        white_.reset();
        renderer_.reset();
        if (surface_) SDL_FreeSurface(surface_);
    }

    void beginFrame() override
    {
        flush();
        stats_ = {};
        lastDrawnTexture_ = nullptr;
        updatePixelSize();
        clipStack_.clear();
        if (isLetterboxed()) {
            // The bars: everything outside the viewport, which the frame never draws on.
            SDL_RenderSetViewport(renderer_.get(), nullptr);
            SDL_RenderSetClipRect(renderer_.get(), nullptr);
            SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
            SDL_RenderClear(renderer_.get());
            sdlQueued_ = true;
        }
        SDL_RenderSetViewport(renderer_.get(), isLetterboxed() ? &viewport_ : nullptr);
        applyClip();
        if (clearsOnBegin_) clear(clearColor_);
    }

    void endFrame() override
    {
        flush();
        if (surface_) SDL_RenderFlush(renderer_.get());
        else SDL_RenderPresent(renderer_.get());
    }

    void drawTriangles(Texture2D* texture, const Vertex* vertices, int vertexCount, const uint16_t* indices,
                       int indexCount, BlendFunc blend) override
    {
        indexCount -= indexCount % 3;
        if (!vertices || !indices || vertexCount <= 0 || indexCount <= 0 || clipIsEmpty()) return;
        for (int i = 0; i < indexCount; ++i) {
            if (indices[i] >= vertexCount) {
                log("Renderer: dropped a draw whose index %d points past its %d vertices", indices[i], vertexCount);
                return;
            }
        }
        const SDL_BlendMode mode = toSdlBlendMode(blend);
        const bool premultiplied = mode == SDL_BLENDMODE_MUL || mode == SDL_BLENDMODE_NONE;
        SDL_Texture* device = deviceTexture(texture ? *texture : *white_, premultiplied);
        if (!device) return;
        if ((batchHasDraws_ || !batchIndices_.empty()) && (device != batchTexture_ || mode != batchMode_)) flush();
        // The batch keeps its texture alive: a node may drop its picture before the flush.
        batchSource_ = RefPtr<Texture2D>::share(texture ? texture : white_.get());
        batchTexture_ = device;
        batchMode_ = mode;

        drawVertices_.clear();
        for (int i = 0; i < vertexCount; ++i) {
            const Vertex& v = vertices[i];
            SDL_Color c{v.color.r, v.color.g, v.color.b, v.color.a};
            if (premultiplied) {
                c.r = premultiplyChannel(c.r, c.a);
                c.g = premultiplyChannel(c.g, c.a);
                c.b = premultiplyChannel(c.b, c.a);
            }
            drawVertices_.push_back({toPixel(v.position), c, {v.texCoord.x, v.texCoord.y}});
        }
        const SDL_FRect surface{0, 0, pixelSize_.width, pixelSize_.height};
        const Texture2D& source = texture ? *texture : *white_;
        for (int i = 0; i < indexCount; i += 3) {
            const SDL_Vertex first[3] = {drawVertices_[indices[i]], drawVertices_[indices[i + 1]],
                                         drawVertices_[indices[i + 2]]};
            if (software_ && i + 6 <= indexCount) {
                const SDL_Vertex second[3] = {drawVertices_[indices[i + 3]], drawVertices_[indices[i + 4]],
                                              drawVertices_[indices[i + 5]]};
                auto quad = findUprightQuad(first, second, source.getWidth(), source.getHeight());
                if (quad && copyQuad(*quad)) {
                    i += 3;
                    continue;
                }
            }
            const SDL_Vertex &a = first[0], &b = first[1], &c = first[2];
            pieces_.clear();
            if (triangleInside(a, b, c, surface) && isSmall(a, b, c)) {
                pieces_.insert(pieces_.end(), {a, b, c});
            } else {
                clipTriangle(a, b, c, surface, clipped_);
                splitIntoSmallTriangles(clipped_, kMaxTriangleEdge, pieces_);
            }
            const int start = int(batchVertices_.size());
            batchVertices_.insert(batchVertices_.end(), pieces_.begin(), pieces_.end());
            for (int k = 0; k < int(pieces_.size()); ++k) batchIndices_.push_back(start + k);
        }
        stats_.triangles += indexCount / 3;
    }

    void pushClipRect(const Rect& worldRect) override
    {
        flush();
        const float sx = scaleX(), sy = scaleY();
        const float left = std::round(worldRect.getMinX() * sx);
        const float right = std::round(worldRect.getMaxX() * sx);
        const float top = std::round(pixelSize_.height - worldRect.getMaxY() * sy);
        const float bottom = std::round(pixelSize_.height - worldRect.getMinY() * sy);
        SDL_Rect r{int(left), int(top), std::max(0, int(right - left)), std::max(0, int(bottom - top))};
        if (!clipStack_.empty()) {
            SDL_Rect both{};
            if (!SDL_IntersectRect(&clipStack_.back(), &r, &both)) both = {r.x, r.y, 0, 0};
            r = both;
        }
        clipStack_.push_back(r);
        applyClip();
    }

    void popClipRect() override
    {
        if (clipStack_.empty()) return;
        flush();
        clipStack_.pop_back();
        applyClip();
    }

    const RenderStats& getStats() const override { return stats_; }
    void setDesignSize(const Size& size) override
    {
        if (size.width > 0 && size.height > 0) designSize_ = size;
    }
    Size getDesignSize() const override { return designSize_; }
    void setClearColor(const Color4B& color) override { clearColor_ = color; }
    void setClearsOnBegin(bool clears) override { clearsOnBegin_ = clears; }
    Size getPixelSize() const override { return pixelSize_; }

    void clear(const Color4B& color) override
    {
        flush();
        // The surface holds colour already multiplied by its alpha (that is what SDL's blending
        // builds over a transparent background), so the clear colour is stored the same way.
        SDL_SetRenderDrawColor(renderer_.get(), premultiplyChannel(color.r, color.a),
                               premultiplyChannel(color.g, color.a), premultiplyChannel(color.b, color.a), color.a);
        if (isLetterboxed()) {
            // SDL clears the whole target whatever the viewport; a fill stays inside it.
            SDL_RenderSetClipRect(renderer_.get(), nullptr);
            SDL_SetRenderDrawBlendMode(renderer_.get(), SDL_BLENDMODE_NONE);
            SDL_RenderFillRect(renderer_.get(), nullptr);
            applyClip();
        } else {
            SDL_RenderClear(renderer_.get());
        }
        sdlQueued_ = true;
    }

    void setViewport(const Rect& pixels) override
    {
        flush();
        requestedViewport_ = {int(pixels.origin.x), int(pixels.origin.y), int(pixels.size.width),
                              int(pixels.size.height)};
        updatePixelSize();
        // At once, so that reading the picture back means the new viewport too.
        SDL_RenderSetViewport(renderer_.get(), isLetterboxed() ? &viewport_ : nullptr);
        applyClip();
    }

    RgbaImage readPixels() override
    {
        flush();
        RgbaImage image;
        image.width = int(pixelSize_.width);
        image.height = int(pixelSize_.height);
        image.rgba.resize(size_t(image.width) * size_t(image.height) * 4);
        if (image.rgba.empty()) return {};
        SDL_RenderSetClipRect(renderer_.get(), nullptr);
        const int result = SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_RGBA32,
                                                image.rgba.data(), image.width * 4);
        applyClip();
        if (result != 0) {
            log("Renderer: reading the pixels failed: %s", SDL_GetError());
            return {};
        }
        unpremultiplyAlpha(image);
        return image;
    }

    bool savePng(const std::string& path) override
    {
        RgbaImage image = readPixels();
        if (image.rgba.empty()) return false;
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(image.rgba.data(), image.width, image.height, 32,
                                                                  image.width * 4, SDL_PIXELFORMAT_RGBA32);
        bool saved = false;
        if (surface) {
            std::lock_guard lock(sdlImageMutex());
            saved = IMG_SavePNG(surface, path.c_str()) == 0;
        }
        if (!saved) log("Renderer: saving \"%s\" failed: %s", path.c_str(), SDL_GetError());
        if (surface) SDL_FreeSurface(surface);
        return saved;
    }

private:
    float scaleX() const { return pixelSize_.width / designSize_.width; }
    float scaleY() const { return pixelSize_.height / designSize_.height; }
    SDL_FPoint toPixel(Vec2 p) const { return {p.x * scaleX(), pixelSize_.height - p.y * scaleY()}; }
    bool clipIsEmpty() const { return !clipStack_.empty() && (clipStack_.back().w <= 0 || clipStack_.back().h <= 0); }

    void updatePixelSize()
    {
        int w = 0, h = 0;
        if (surface_) {
            w = surface_->w;
            h = surface_->h;
        } else if (SDL_GetRendererOutputSize(renderer_.get(), &w, &h) != 0) {
            return;
        }
        if (w <= 0 || h <= 0) return;
        surfaceSize_ = {0, 0, w, h};
        // A window shrinking ahead of its next viewport must not leave the viewport hanging out.
        if (!SDL_IntersectRect(&requestedViewport_, &surfaceSize_, &viewport_)) viewport_ = {};
        pixelSize_ = isLetterboxed() ? Size(float(viewport_.w), float(viewport_.h)) : Size(float(w), float(h));
    }

    bool isLetterboxed() const
    {
        return viewport_.w > 0 && viewport_.h > 0 && !SDL_RectEquals(&viewport_, &surfaceSize_);
    }

    void applyClip()
    {
        SDL_RenderSetClipRect(renderer_.get(), clipStack_.empty() || clipIsEmpty() ? nullptr : &clipStack_.back());
    }

    // Hands the batch's triangles gathered so far to SDL; they are drawn in order with the
    // batch's rectangle copies.
    void sendTriangles()
    {
        if (batchIndices_.empty()) return;
        SDL_SetTextureBlendMode(batchTexture_, batchMode_);
        SDL_SetTextureColorMod(batchTexture_, 255, 255, 255);
        SDL_SetTextureAlphaMod(batchTexture_, 255);
        if (SDL_RenderGeometry(renderer_.get(), batchTexture_, batchVertices_.data(), int(batchVertices_.size()),
                               batchIndices_.data(), int(batchIndices_.size())) != 0 &&
            !geometryFailureLogged_) {
            geometryFailureLogged_ = true;
            log("Renderer: drawing triangles failed: %s", SDL_GetError());
        }
        sdlQueued_ = true;
        batchVertices_.clear();
        batchIndices_.clear();
        batchHasDraws_ = true;
    }

    // A software renderer copies an upright quad as one rectangle, whole, however large or far
    // off the surface: with our own blitter where it can reach the pixels, else with SDL's
    // rectangle copy; either is many times quicker than the same quad as triangles. The texture
    // is sampled at the nearest texel, as the triangle rasteriser does, so a sprite looks the
    // same whichever way it is drawn. False, with nothing drawn, when the quad must go as
    // triangles after all (see cutToClip).
    bool copyQuad(UprightQuad quad)
    {
        if (const BlitTarget target = directTarget(); target.pixels) {
            blitDirectly(target, quad);
            return true;
        }
        if (!quad.sourceIsWhole || !cutToClip(quad)) return false;
        // Counted like a batch of triangles the clip throws away: the draw was made.
        batchHasDraws_ = true;
        if (quad.destination.w <= 0 || quad.destination.h <= 0) return true;
        sendTriangles();
        SDL_SetTextureBlendMode(batchTexture_, batchMode_);
        SDL_SetTextureScaleMode(batchTexture_, SDL_ScaleModeNearest);
        SDL_SetTextureColorMod(batchTexture_, quad.color.r, quad.color.g, quad.color.b);
        SDL_SetTextureAlphaMod(batchTexture_, quad.color.a);
        if (SDL_RenderCopyExF(renderer_.get(), batchTexture_, &quad.source, &quad.destination, 0, nullptr,
                              quad.flip) != 0 &&
            !geometryFailureLogged_) {
            geometryFailureLogged_ = true;
            log("Renderer: copying a rectangle failed: %s", SDL_GetError());
        }
        sdlQueued_ = true;
        return true;
    }

    // The pixels a software renderer draws on, when they are laid out as our blitter writes
    // them; none otherwise (the quad then goes to SDL).
    BlitTarget directTarget() const
    {
        SDL_Surface* target = surface_ ? surface_ : window_ ? SDL_GetWindowSurface(window_) : nullptr;
        if (!target || !target->pixels || SDL_MUSTLOCK(target) ||
            (target->format->format != SDL_PIXELFORMAT_ARGB8888 && target->format->format != SDL_PIXELFORMAT_RGB888))
            return {};
        if (!isLetterboxed())
            return {static_cast<uint8_t*>(target->pixels), target->pitch, target->w, target->h};
        if (target->w < viewport_.x + viewport_.w || target->h < viewport_.y + viewport_.h) return {};
        uint8_t* corner = static_cast<uint8_t*>(target->pixels) + viewport_.y * target->pitch + viewport_.x * 4;
        return {corner, target->pitch, viewport_.w, viewport_.h};
    }

    void blitDirectly(const BlitTarget& target, const UprightQuad& quad)
    {
        batchHasDraws_ = true;
        sendTriangles();
        // What SDL holds back must land first, or it would cover this quad.
        if (sdlQueued_) SDL_RenderFlush(renderer_.get());
        sdlQueued_ = false;
        SDL_Rect clip{0, 0, target.width, target.height};
        if (!clipStack_.empty() && !SDL_IntersectRect(&clipStack_.back(), &clip, &clip)) return;
        Texture2D& texture = batchSource_ ? *batchSource_ : *white_;
        const RgbaImage& pixels = texture.getPixels();
        if (pixels.rgba.size() != size_t(pixels.width) * size_t(pixels.height) * 4) return;
        BlitSource source{pixels.rgba.data(), pixels.width, pixels.height,
                          batchMode_ == SDL_BLENDMODE_MUL || batchMode_ == SDL_BLENDMODE_NONE};
        if (batchMode_ == SDL_BLENDMODE_BLEND || batchMode_ == SDL_BLENDMODE_ADD || batchMode_ == SDL_BLENDMODE_NONE) {
            if (auto* copy = static_cast<SdlTextureCopy*>(texture.getBackendTexture(id_))) {
                const uint32_t version = texture.getVersion();
                if (copy->drawnVersion != version) copy->drawnVersion = version, copy->drawsOfVersion = 0;
                ++copy->drawsOfVersion;
                const bool copying = batchMode_ == SDL_BLENDMODE_NONE;
                SdlTextureCopy::Prepared& prepared = copying ? copy->copyReady : copy->blendReady;
                const bool ready = !prepared.texels.empty() && prepared.version == version;
                if (!ready && copy->drawsOfVersion >= 2) {
                    const TexelRounding rounding = copying ? TexelRounding::NEAREST : TexelRounding::DOWN;
                    blendReadyPixels(pixels.rgba.data(), pixels.width, pixels.height, prepared.texels, rounding);
                    prepared.version = version;
                }
                if (prepared.version == version && !prepared.texels.empty()) source.blendReady = prepared.texels.data();
            }
        }
        const QuadMapping mapping{quad.x0, quad.x1, quad.y0, quad.y1, quad.u0, quad.u1, quad.v0, quad.v1, quad.color};
        blitQuad(target, clip, source, mapping, blitModeOf(batchMode_));
    }

    static BlitMode blitModeOf(SDL_BlendMode mode)
    {
        switch (mode) {
        case SDL_BLENDMODE_NONE: return BlitMode::NONE;
        case SDL_BLENDMODE_ADD: return BlitMode::ADD;
        case SDL_BLENDMODE_MOD: return BlitMode::MOD;
        case SDL_BLENDMODE_MUL: return BlitMode::MUL;
        default: return BlitMode::BLEND;
        }
    }

    // Cuts the quad to the clip and the surface itself: SDL cuts a stretched copy by rounding the
    // source, which shifts the picture by up to a texel of the stretch. The cut is exact when the
    // copy is not stretched along that axis, when the source is one texel across (a colour
    // layer), or when the cut falls on a texel border; otherwise false.
    bool cutToClip(UprightQuad& quad) const
    {
        SDL_Rect bounds{0, 0, int(pixelSize_.width), int(pixelSize_.height)};
        if (!clipStack_.empty() && !SDL_IntersectRect(&clipStack_.back(), &bounds, &bounds)) bounds = {0, 0, 0, 0};
        const int left = int(quad.destination.x), top = int(quad.destination.y);
        const int right = left + int(quad.destination.w), bottom = top + int(quad.destination.h);
        const int x0 = std::max(left, bounds.x), x1 = std::min(right, bounds.x + bounds.w);
        const int y0 = std::max(top, bounds.y), y1 = std::min(bottom, bounds.y + bounds.h);
        if (x0 >= x1 || y0 >= y1) {
            quad.destination.w = quad.destination.h = 0;
            return true;
        }
        const bool flipX = quad.flip & SDL_FLIP_HORIZONTAL, flipY = quad.flip & SDL_FLIP_VERTICAL;
        if (!cutAxis(quad.source.x, quad.source.w, right - left, x0 - left, right - x1, flipX) ||
            !cutAxis(quad.source.y, quad.source.h, bottom - top, y0 - top, bottom - y1, flipY))
            return false;
        quad.destination = {float(x0), float(y0), float(x1 - x0), float(y1 - y0)};
        return true;
    }

    // Takes `before` and `after` pixels off a copy `pixels` long from a source `start`, `length`
    // texels; a mirrored copy loses the texels at the other end.
    static bool cutAxis(int& start, int& length, int pixels, int before, int after, bool mirrored)
    {
        if (before == 0 && after == 0) return true;
        if (length == 1) return true;
        if (mirrored) std::swap(before, after);
        const long long texelsBefore = (long long)before * length, texelsAfter = (long long)after * length;
        if (texelsBefore % pixels != 0 || texelsAfter % pixels != 0) return false;
        start += int(texelsBefore / pixels);
        length -= int((texelsBefore + texelsAfter) / pixels);
        return length > 0;
    }

    void flush()
    {
        sendTriangles();
        if (!batchHasDraws_) return;
        ++stats_.drawCalls;
        if (batchTexture_ != lastDrawnTexture_) ++stats_.textureSwitches;
        lastDrawnTexture_ = batchTexture_;
        batchHasDraws_ = false;
        batchSource_.reset();
    }

    SDL_Texture* upload(const RgbaImage& pixels, bool premultiply)
    {
        SDL_Texture* texture = SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                                 pixels.width, pixels.height);
        if (!texture) {
            log("Renderer: cannot make a %dx%d texture: %s", pixels.width, pixels.height, SDL_GetError());
            return nullptr;
        }
        refill(texture, pixels, premultiply);
        return texture;
    }

    void refill(SDL_Texture* texture, const RgbaImage& pixels, bool premultiply)
    {
        if (!premultiply) {
            SDL_UpdateTexture(texture, nullptr, pixels.rgba.data(), pixels.width * 4);
            return;
        }
        std::vector<uint8_t> rgba = pixels.rgba;
        for (size_t i = 0; i < rgba.size(); i += 4)
            for (size_t c = 0; c < 3; ++c) rgba[i + c] = premultiplyChannel(rgba[i + c], rgba[i + 3]);
        SDL_UpdateTexture(texture, nullptr, rgba.data(), pixels.width * 4);
    }

    // The device texture for a draw, made or refreshed when the pixels changed. A texture the
    // device refuses stays undrawn until its pixels change, with one log line.
    SDL_Texture* deviceTexture(Texture2D& texture, bool premultiplied)
    {
        auto* copy = static_cast<SdlTextureCopy*>(texture.getBackendTexture(id_));
        if (!copy) {
            auto made = std::make_unique<SdlTextureCopy>(renderer_);
            copy = made.get();
            texture.setBackendTexture(id_, std::move(made));
        }
        const uint32_t version = texture.getVersion();
        SDL_Texture*& device = premultiplied ? copy->premultiplied : copy->straight;
        uint32_t& deviceVersion = premultiplied ? copy->premultipliedVersion : copy->uploadedVersion;
        if (deviceVersion != version) {
            int w = 0, h = 0;
            if (device && (SDL_QueryTexture(device, nullptr, nullptr, &w, &h) != 0 || w != texture.getWidth() ||
                           h != texture.getHeight())) {
                SDL_DestroyTexture(device);
                device = nullptr;
            }
            if (device) refill(device, texture.getPixels(), premultiplied);
            else device = upload(texture.getPixels(), premultiplied);
            deviceVersion = version;
        }
        if (device)
            SDL_SetTextureScaleMode(device, texture.isAliased() ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        return device;
    }

    std::shared_ptr<SDL_Renderer> renderer_;
    SDL_Surface* surface_ = nullptr;
    SDL_Window* window_ = nullptr;
    const uint64_t id_;
    RefPtr<Texture2D> white_;

    Size pixelSize_{1, 1};
    Size designSize_{1, 1};
    // Empty for the whole surface; the one in use is the asked one cut to the surface.
    SDL_Rect requestedViewport_{};
    SDL_Rect viewport_{};
    SDL_Rect surfaceSize_{};
    Color4B clearColor_{0, 0, 0, 255};
    bool clearsOnBegin_ = true;
    std::vector<SDL_Rect> clipStack_;
    RenderStats stats_;

    std::vector<SDL_Vertex> drawVertices_;
    std::vector<SDL_Vertex> batchVertices_;
    std::vector<SDL_Vertex> clipped_;
    std::vector<SDL_Vertex> pieces_;
    std::vector<int> batchIndices_;
    RefPtr<Texture2D> batchSource_;
    SDL_Texture* batchTexture_ = nullptr;
    SDL_BlendMode batchMode_ = SDL_BLENDMODE_BLEND;
    SDL_Texture* lastDrawnTexture_ = nullptr;
    bool batchHasDraws_ = false;
    // SDL has draws queued that it has not yet put on the pixels.
    bool sdlQueued_ = false;
    bool software_ = false;
    bool geometryFailureLogged_ = false;
};

} // namespace

namespace {

// True when the renderer draws through OpenGL on a driver that rasterises on the CPU: then the
// GPU renderer is only another software renderer, and not always the quicker one.
bool drawsThroughSoftwareGl(SDL_Renderer* renderer)
{
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || SDL_strncmp(info.name, "opengl", 6) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned kGlRenderer = 0x1F01;
    const char* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
    if (!name) return false;
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SwiftShader"})
        if (SDL_strstr(name, software)) return true;
    return false;
}

// Processor milliseconds a frame like ours costs on the backend, shown: a full-window picture
// under two hundred half-transparent sprites, the best of a few tries. Processor time, not wall
// time: a software GL driver draws on several threads, and every one of them is a core taken.
double probeFrameMilliseconds(RenderBackend& backend)
{
    const Size size = backend.getPixelSize();
    RgbaImage picture;
    picture.width = 256;
    picture.height = 256;
    picture.rgba.assign(size_t(256) * 256 * 4, 200);
    auto texture = Texture2D::create(std::move(picture));
    backend.setDesignSize(size);
    auto quad = [&](float x, float y, float w, float h, float u1, float v1) {
        const Color4B white{255, 255, 255, 255};
        const Vertex v[4] = {{{x, y}, white, {0, v1}}, {{x + w, y}, white, {u1, v1}}, {{x + w, y + h}, white, {u1, 0}},
                             {{x, y + h}, white, {0, 0}}};
        static constexpr uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        backend.drawTriangles(texture.get(), v, 4, indices, 6, BlendFunc::ALPHA_NON_PREMULTIPLIED);
    };
    double best = 1e9;
    for (int attempt = 0; attempt < 6; ++attempt) {
        const std::clock_t start = std::clock();
        backend.beginFrame();
        quad(0, 0, size.width, size.height, 1, 1);
        for (int i = 0; i < 200; ++i) quad(float(i * 37 % int(size.width)), float(i * 53 % int(size.height)), 40, 40, 0.2f, 0.2f);
        // Reading a pixel waits for a GPU to finish what it was given.
        backend.readPixels();
        backend.endFrame();
        best = std::min(best, 1000.0 * double(std::clock() - start) / CLOCKS_PER_SEC);
    }
    return best;
}

} // namespace

namespace {

std::unique_ptr<RenderBackend> acceleratedWithVsync(SDL_Window* window)
{
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) return nullptr;
    // Vertical sync paces the frames on the display's clock, without our loop spinning.
    SDL_RenderSetVSync(renderer, 1);
    return std::make_unique<SdlRenderBackend>(renderer, nullptr, window);
}

std::unique_ptr<RenderBackend> software(SDL_Window* window)
{
    // SDL would otherwise show a software renderer's window surface through the GL driver, taken
    // for a GPU since it is not named "Software Rasterizer".
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    return renderer ? std::make_unique<SdlRenderBackend>(renderer, nullptr, window) : nullptr;
}

// Weighs the accelerated renderer against the software one on the window; kUnknown when neither
// can be made.
WindowRendererChoice weighRenderers(SDL_Window* window)
{
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) return WindowRendererChoice::kSoftware;
    if (!drawsThroughSoftwareGl(renderer)) {
        SDL_DestroyRenderer(renderer);
        return WindowRendererChoice::kAccelerated;
    }
    double acceleratedMs = 0;
    {
        SdlRenderBackend accelerated(renderer, nullptr, window);
        acceleratedMs = probeFrameMilliseconds(accelerated);
    }
    auto slow = software(window);
    const double softwareMs = slow ? probeFrameMilliseconds(*slow) : 1e9;
    log("Renderer: software GL draws a frame in %.2f ms, the software renderer in %.2f ms", acceleratedMs, softwareMs);
    return slow && softwareMs <= acceleratedMs ? WindowRendererChoice::kSoftware : WindowRendererChoice::kAccelerated;
}

} // namespace

WindowRendererChoice probeWindowRenderer()
{
    SDL_Window* window = SDL_CreateWindow("renderer probe", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 960, 640,
                                          SDL_WINDOW_HIDDEN);
    if (!window) return WindowRendererChoice::kUnknown;
    const WindowRendererChoice choice = weighRenderers(window);
    SDL_DestroyWindow(window);
    return choice;
}

std::unique_ptr<RenderBackend> createWindowRenderer(SDL_Window* window, WindowRendererChoice choice)
{
    if (!window) {
        log("Renderer: no window to draw in");
        return nullptr;
    }
    if (choice == WindowRendererChoice::kUnknown) choice = weighRenderers(window);
    std::unique_ptr<RenderBackend> made =
        choice == WindowRendererChoice::kAccelerated ? acceleratedWithVsync(window) : software(window);
    // The other one, rather than no window at all.
    if (!made) made = choice == WindowRendererChoice::kAccelerated ? software(window) : acceleratedWithVsync(window);
    if (!made) log("Renderer: cannot make a window renderer: %s", SDL_GetError());
    return made;
}

std::unique_ptr<RenderBackend> createOffscreenRenderer(int pixelWidth, int pixelHeight)
{
    if (pixelWidth <= 0 || pixelHeight <= 0) {
        log("Renderer: refused an off-screen surface of %dx%d", pixelWidth, pixelHeight);
        return nullptr;
    }
    // SDL has fast blend blitters, stretched ones included, from our RGBA textures onto this
    // layout and not onto RGBA itself; readPixels converts back.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, pixelWidth, pixelHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) {
        log("Renderer: cannot make a %dx%d off-screen surface: %s", pixelWidth, pixelHeight, SDL_GetError());
        if (surface) SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::make_unique<SdlRenderBackend>(renderer, surface);
}

} // namespace engine
