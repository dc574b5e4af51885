/*
 * Gives a UI test a live scene whose sounds and log lines can be inspected afterwards. SetUp
 * captures the log first, then installs the recording audio engine, then resets the director and
 * runs an empty scene in it. Tests feed touches to the director's dispatcher, advance frames by
 * hand with steps, and read the results from the audio recorder and logLines.
 */
#pragma once
// A running scene with recorded audio and quiet logs, and short ways to put fingers on it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/sound_effect_helper.h"
#include "engine/audio/audio_silent_backend.h"
#include "engine/input/event_dispatcher.h"
#include "engine/log.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"

namespace ui_support {

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::setLogQuiet(true);
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
        auto recorder = std::make_unique<engine::SilentAudioEngine>();
        // Fetched before the move, because install takes over ownership; audio is a plain view
        // into the engine and must not be deleted here.
        audio = recorder.get();
        engine::AudioEngine::install(std::move(recorder));
        SoundEffectHelper::destroyForTests();
        auto& director = engine::Director::getInstance();
        director.reset();
        director.setDesignResolutionSize(960, 640);
        director.setFrameSize(960, 640);
        scene = engine::Scene::create();
        director.runWithScene(scene);
    }
    void TearDown() override
    {
        engine::Director::getInstance().reset();
        scene.reset();
        SoundEffectHelper::destroyForTests();
        // The sink captures this, so it has to go before the fixture does. Clearing it last still
        // collects what the teardown logs.
        engine::setLogSink(nullptr);
    }

    static void steps(int n)
    {
        for (int i = 0; i < n; ++i) engine::Director::getInstance().step();
    }
    static engine::EventDispatcher& input() { return *engine::Director::getInstance().getEventDispatcher(); }
    static void down(int id, engine::Vec2 p) { input().handleTouchesBegin({{id, p}}); }
    static void move(int id, engine::Vec2 p) { input().handleTouchesMove({{id, p}}); }
    static void up(int id, engine::Vec2 p) { input().handleTouchesEnd({{id, p}}); }
    static void cancel(int id, engine::Vec2 p) { input().handleTouchesCancel({{id, p}}); }
    static void tap(engine::Vec2 p)
    {
        // No frame passes between press and release, so call steps afterwards to see a deferred
        // click.
        down(0, p);
        up(0, p);
    }
    size_t clickSounds() const
    {
        size_t n = 0;
        for (const auto& call : audio->callsOf("playEffect"))
            if (call.path == "sound/effect/menu_btn.mp3") ++n;
        return n;
    }
    // Needs the whole line to match; loggedContaining accepts a part of it.
    bool logged(const std::string& line) const
    {
        for (const auto& l : logLines)
            if (l == line) return true;
        return false;
    }
    bool loggedContaining(const std::string& part) const
    {
        for (const auto& l : logLines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    engine::RefPtr<engine::Scene> scene;
    engine::SilentAudioEngine* audio = nullptr;
    std::vector<std::string> logLines;
};

} // namespace ui_support
