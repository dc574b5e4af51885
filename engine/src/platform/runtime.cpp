#include "platform/runtime.h"

#include "engine/audio/audio_engine.h"
#include "engine/io/file_utils.h"
#include "engine/input/key_map.h"
#include "engine/io/user_default.h"
#include "engine/net/http_client.h"
#include "engine/plugins/plugin_manager.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/director.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "text/font_cache.h"

namespace engine {

namespace {

// Moved out of its slot before it goes, so an object that asks for it while going away finds an
// empty slot and gets a fresh one rather than the half-destroyed one.
template <class T> void release(std::unique_ptr<T>& slot)
{
    std::unique_ptr<T> going = std::move(slot);
}

} // namespace

Runtime& Runtime::current()
{
    static Runtime* runtime = new Runtime();
    return *runtime;
}

void Runtime::restart()
{
    Runtime& runtime = current();
    // The scene lets go of its nodes while everything they use is still there.
    if (runtime.director) runtime.director->reset();
    release(runtime.director);
    release(runtime.plugins);
    release(runtime.http);
    release(runtime.audio);
    release(runtime.keys);
    release(runtime.fonts);
    release(runtime.spriteFrames);
    release(runtime.textures);
    release(runtime.userDefault);
    release(runtime.files);
}

} // namespace engine
