/*
 * Stands in for a real renderer and turns each draw call into a record that a test can read back.
 * Vertices and indices are copied, while the texture stays a plain pointer that the record does
 * not own. Records last until the next beginFrame(), so read them before another frame starts.
 * Clipping and clear settings are ignored, and the statistics keep their initial values.
 */
#pragma once
// A renderer that keeps what it is asked to draw, for tests that check vertices rather than pixels.
#include <vector>

#include "engine/render/renderer.h"

namespace testing_support {

class RecordingRenderer : public engine::Renderer {
public:
    struct Draw {
        engine::Texture2D* texture;
        std::vector<engine::Vertex> vertices;
        std::vector<uint16_t> indices;
        engine::BlendFunc blend;
    };

    void beginFrame() override { draws.clear(); }
    void endFrame() override {}
    void drawTriangles(engine::Texture2D* texture, const engine::Vertex* vertices, int vertexCount,
                       const uint16_t* indices, int indexCount, engine::BlendFunc blend) override
    {
        // The pointer pairs copy whole ranges, so a record stays valid when the caller reuses its
        // arrays.
        draws.push_back({texture, {vertices, vertices + vertexCount}, {indices, indices + indexCount}, blend});
    }
    void pushClipRect(const engine::Rect&) override {}
    void popClipRect() override {}
    const engine::RenderStats& getStats() const override { return stats_; }
    void setDesignSize(const engine::Size& size) override { designSize_ = size; }
    engine::Size getDesignSize() const override { return designSize_; }
    void setClearColor(const engine::Color4B&) override {}
    void setClearsOnBegin(bool) override {}

    std::vector<Draw> draws;

private:
    engine::RenderStats stats_;
    engine::Size designSize_{960, 640};
};

} // namespace testing_support
