#pragma once
// A picture of the whole screen as it was just drawn, handed to a callback on the next frame.
// Dialogs capture the screen before they appear and blur the picture into their backdrop.
// Captures asked for in the same frame share one read of the frame and get the same texture.
#include <functional>

#include "engine/ref.h"
#include "engine/render/texture.h"

class CaptureScreen : public engine::Ref {
public:
    // The texture is null when the frame could not be read. The caller keeps nothing: the
    // capture keeps itself alive until its callback has run.
    using Callback = std::function<void(engine::Texture2D*)>;
    static void create(Callback callback);

    // Called by the frame reader with what it read (null on failure).
    void captured(engine::Texture2D* texture);

private:
    void deliver();

    Callback callback_;
    engine::RefPtr<engine::Texture2D> texture_;
};
