/*
 * Hands the picture of a drawn frame to a callback. create() queues a capture on one shared reader
 * node, placed last in the running scene; when that node is drawn it reads the pixels once for all
 * waiting captures. Each capture then schedules its delivery, so the callback runs from the
 * scheduler and not in the middle of drawing. A failed read still reaches the callback, with a
 * null texture.
 */
#include "ui/capture_screen.h"

#include <climits>
#include <vector>

#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/render/render_backend.h"
#include "engine/scene/director.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/scheduler.h"

namespace {

constexpr const char* kDeliverKey = "captureScreenDeliver";

// Drawn after everything else of the running scene; reads what the renderer holds at that point.
class FrameReader : public engine::Node {
public:
    void add(CaptureScreen* capture) { waiting_.push_back(engine::RefPtr<CaptureScreen>::share(capture)); }

    void draw(engine::Renderer& renderer, const engine::AffineTransform&) override
    {
        // The reader stays in the scene between captures, so frames nobody waits for must not pay
        // for reading pixels.
        if (waiting_.empty()) return;
        engine::RefPtr<engine::Texture2D> texture;
        // The application's loop draws through a thin wrapper around its backend.
        engine::RenderBackend* backend = dynamic_cast<engine::RenderBackend*>(&renderer);
        if (!backend && engine::Application::getInstance()) backend = engine::Application::getInstance()->getRenderer();
        if (backend) texture = engine::Texture2D::create(backend->readPixels());
        if (!texture) engine::log("CaptureScreen: the frame could not be read");
        std::vector<engine::RefPtr<CaptureScreen>> done;
        done.swap(waiting_);
        for (auto& capture : done) capture->captured(texture.get());
    }

private:
    std::vector<engine::RefPtr<CaptureScreen>> waiting_;
};

FrameReader& sharedReader()
{
    // The detached reference is never given back, so the node survives removeFromParent() when it
    // moves between scenes.
    static FrameReader* reader = engine::makeRef<FrameReader>().detach();
    return *reader;
}

} // namespace

void CaptureScreen::create(Callback callback)
{
    auto capture = engine::makeRef<CaptureScreen>();
    capture->callback_ = std::move(callback);
    capture->retain(); // dropped once the callback has run
    FrameReader& reader = sharedReader();
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    // Without a running scene the capture just waits in the reader until the reader is next drawn.
    if (scene && reader.getParent() != scene) {
        reader.removeFromParent();
        scene->addChild(&reader, INT_MAX);
    }
    reader.add(capture.get());
}

void CaptureScreen::captured(engine::Texture2D* texture)
{
    texture_ = engine::RefPtr<engine::Texture2D>::share(texture);
    engine::Director::getInstance().getScheduler()->scheduleOnce([this](float) { deliver(); }, this, 0, false,
                                                                  kDeliverKey);
}

void CaptureScreen::deliver()
{
    if (callback_) callback_(texture_.get());
    callback_ = nullptr;
    texture_.reset();
    // Balances the retain() in create() and may delete this object, so it has to stay the last
    // statement.
    release();
}
