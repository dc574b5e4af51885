#pragma once
// A running director and a clock the test sets, for anything that rides on the game server's
// socket, with ways to step frames until something has happened (a bounded number of frames).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/utilities.h"
#include "engine/log.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "net/socket_client.h"

namespace net_test {

class SocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::setLogQuiet(true);
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
        base::SocketAdapter::setHelloDelayMs(0);
        auto& director = engine::Director::getInstance();
        director.reset();
        director.setDesignResolutionSize(960, 640);
        director.setFrameSize(960, 640);
        scene = engine::Scene::create();
        director.runWithScene(scene);
        Utilities::setClock([this] { return clockMs; });
    }
    void TearDown() override
    {
        Utilities::setClock(nullptr);
        engine::Director::getInstance().reset();
        scene.reset();
        base::SocketAdapter::setHelloDelayMs(1000);
        engine::setLogSink(nullptr);
    }
    static void steps(int n)
    {
        for (int i = 0; i < n; ++i) engine::Director::getInstance().step();
    }
    // Steps frames, giving the worker threads a moment between them, until done() holds.
    static bool stepUntil(const std::function<bool()>& done, int maxFrames = 3000)
    {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            engine::Director::getInstance().step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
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

    std::vector<std::string> logLines;
    engine::RefPtr<engine::Scene> scene;
    int64_t clockMs = 1'700'000'000'000;
};

} // namespace net_test
