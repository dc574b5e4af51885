// The application shell: its options, picture series, stats, headless runs and the window's input.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <tuple>

#include "../../support/test_folder.h"
#include "engine/audio/audio_silent_backend.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/event_listener.h"
#include "engine/input/key_map.h"
#include "engine/io/file_utils.h"
#include "engine/io/user_default.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/platform/system.h"
#include "engine/platform/window_settings.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/scene/scheduler.h"
#include "engine/sprites/layer_color.h"
#include "platform/frame_stats.h"

namespace {

namespace fs = std::filesystem;

TEST(AppOptions, ParsesTheCommandLine)
{
    // The list starts with the first option; there is no program name in front of it.
    auto options = engine::parseAppOptions(
        {"--headless", "--frames", "120", "--screenshot", "shot.png", "--stats", "--size", "1280x720"});
    ASSERT_TRUE(options);
    EXPECT_TRUE(options->headless);
    EXPECT_EQ(options->frameLimit, 120);
    EXPECT_EQ(options->screenshotPath, "shot.png");
    EXPECT_TRUE(options->stats);
    EXPECT_EQ(options->windowWidth, 1280);
    EXPECT_EQ(options->windowHeight, 720);

    auto defaults = engine::parseAppOptions({});
    ASSERT_TRUE(defaults);
    EXPECT_FALSE(defaults->headless);
    // A typed limit cannot be negative, so -1 remains free to mean that none was given.
    EXPECT_EQ(defaults->frameLimit, -1);
    EXPECT_EQ(defaults->windowWidth, 960);
    EXPECT_EQ(defaults->windowHeight, 640);
}

TEST(AppOptions, RefusesMalformedArguments)
{
    // Each row breaks one rule: a value missing, not a number, negative or followed by other
    // characters, a size without its second half or with a zero side, an unknown option, a word
    // without dashes.
    const std::vector<std::vector<std::string>> bad = {
        {"--frames"}, {"--frames", "ten"}, {"--frames", "-3"}, {"--frames", "5x"}, {"--screenshot"},
        {"--size", "960"}, {"--size", "0x640"}, {"--size", "960x"}, {"--fullscreen"}, {"headless"},
    };
    engine::setLogQuiet(true);
    for (const auto& arguments : bad) EXPECT_FALSE(engine::parseAppOptions(arguments)) << arguments[0];
    engine::setLogQuiet(false);
}

TEST(AppOptions, APictureSeriesNeedsAPositiveStepAndAName)
{
    auto series = engine::parseAppOptions({"--headless", "--screenshot", "shot.png", "--screenshot-every", "30"});
    ASSERT_TRUE(series);
    EXPECT_EQ(series->screenshotEvery, 30);
    // Zero means no series, which is why a typed step of 0 is refused below rather than taken as
    // switching the series off.
    EXPECT_EQ(engine::parseAppOptions({})->screenshotEvery, 0);
    engine::setLogQuiet(true);
    EXPECT_FALSE(engine::parseAppOptions({"--screenshot-every", "30"})) << "the series is named after --screenshot";
    EXPECT_FALSE(engine::parseAppOptions({"--screenshot", "a.png", "--screenshot-every", "0"}));
    EXPECT_FALSE(engine::parseAppOptions({"--screenshot", "a.png", "--screenshot-every"}));
    engine::setLogQuiet(false);
}

TEST(AppOptions, SeriesPicturesCarryTheirFrameBeforeTheExtension)
{
    // The frame is padded to six digits and longer numbers keep all of theirs. In the last path
    // the dot belongs to the folder, so the number goes to the very end instead of in front of
    // \".v2\".
    const std::vector<std::tuple<std::string, int, std::string>> cases = {
        {"shot.png", 60, "shot-000060.png"},
        {"out/run.png", 1234567, "out/run-1234567.png"},
        {"dir.v2/frame", 5, "dir.v2/frame-000005"},
    };
    for (const auto& [path, frame, expected] : cases) EXPECT_EQ(engine::seriesPicturePath(path, frame), expected);
}

TEST(FrameStats, SumsUpMinimumAverageAndMaximum)
{
    engine::FrameStats stats;
    stats.addFrame(2.0, 5.0, 10, 3);
    stats.addFrame(4.0, 1.0, 14, 1);
    stats.addFrame(0.5, 3.0, 12, 2);
    EXPECT_EQ(stats.getFrameCount(), 3);
    EXPECT_DOUBLE_EQ(stats.getUpdate().min, 0.5);
    EXPECT_DOUBLE_EQ(stats.getUpdate().max, 4.0);
    // The collected values do not carry the number of frames, so the caller passes it: 2.0 + 4.0 +
    // 0.5 is 6.5, divided by 3.
    EXPECT_DOUBLE_EQ(stats.getUpdate().average(3), 6.5 / 3);
    EXPECT_DOUBLE_EQ(stats.getDraw().min, 1.0);
    EXPECT_DOUBLE_EQ(stats.getDrawCalls().average(3), 12.0);
    EXPECT_DOUBLE_EQ(stats.getTextureSwitches().max, 3.0);
    std::string report = stats.report();
    EXPECT_NE(report.find("frames: 3"), std::string::npos);
    // Times are printed with three decimals, while draw calls have whole minimum and maximum and
    // one decimal in the average. These checks fix the wording, so a change to the report's layout
    // has to change them too.
    EXPECT_NE(report.find("update ms: min 0.500 avg 2.167 max 4.000"), std::string::npos);
    EXPECT_NE(report.find("draw calls: min 10 avg 12.0 max 14"), std::string::npos);
    EXPECT_NE(engine::FrameStats().report().find("frames: 0"), std::string::npos);
}

// A spike is one frame in a thousand: the average hides it, the high percentiles and the list of
// the slowest frames must not.
TEST(FrameStats, NamesTheSlowestFramesByTheirStep)
{
    engine::FrameStats stats;
    // Step 700 takes 0.5 + 19.5 = 20 ms, the other 999 take 2 ms each. The frame time is the sum
    // of update and draw, and the fifth argument is the step the report names.
    for (int step = 1; step <= 1000; ++step) stats.addFrame(0.5, step == 700 ? 19.5 : 1.5, 10, 1, step);
    EXPECT_DOUBLE_EQ(stats.frameMillisecondsAt(0.5), 2.0);
    EXPECT_DOUBLE_EQ(stats.frameMillisecondsAt(0.99), 2.0);
    // Sorted by time, the slow frame is the last of a thousand, so 99.9 percent still falls on a 2
    // ms frame and only 1.0 reaches it.
    EXPECT_DOUBLE_EQ(stats.frameMillisecondsAt(0.999), 2.0);
    EXPECT_DOUBLE_EQ(stats.frameMillisecondsAt(1.0), 20.0);
    const std::string report = stats.report();
    EXPECT_NE(report.find("frame ms: p50 2.000 p99 2.000 p99.9 2.000 max 20.000"), std::string::npos) << report;
    EXPECT_NE(report.find("slowest frames: 700 (20.000 = update 0.500 + draw 19.500)"), std::string::npos) << report;
}

// Records the hooks it is called through; the launch builds a red screen and runs the test's
// extra set-up.
class ProbeApp : public engine::Application {
public:
    void initGLContextAttrs() override { hooks.push_back("gl"); }
    bool applicationDidFinishLaunching() override
    {
        hooks.push_back("launch");
        auto scene = engine::Scene::create();
        // Larger than the visible area in these tests, the widened 1280 x 640 one included, so the
        // centre pixel of a saved picture is red wherever the scene was drawn.
        scene->addChild(engine::LayerColor::create(engine::Color4B(255, 0, 0, 255), 2000, 2000));
        engine::Director::getInstance().runWithScene(scene);
        // Runs after the scene is in place and before the loop starts: a test can add nodes to the
        // running scene, and events pushed here wait for the loop.
        if (onLaunch) onLaunch(*this);
        return launchSucceeds;
    }
    void applicationDidEnterBackground() override { hooks.push_back("background"); }
    void applicationWillEnterForeground() override { hooks.push_back("foreground"); }

    // The hooks in the order they were called, so a test can compare both the sequence and the
    // absence of a call.
    std::vector<std::string> hooks;
    std::function<void(ProbeApp&)> onLaunch;
    bool launchSucceeds = true;
};

// Returns void because the fatal assertion needs it; a failure leaves only this helper, not the
// calling test. SDL_PushEvent copies the event and returns 1 when it was queued, while 0 means an
// event filter dropped it.
void pushEvent(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

// Fills in the key code but no scan code, modifier or window, so a test that needs one of these
// sets it on the result.
SDL_Event keyEvent(Uint32 type, SDL_Keycode key, bool repeat = false)
{
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = key;
    return event;
}

// SDL gives finger positions as fractions of the window from 0 to 1, with y growing downwards,
// unlike the design coordinates the listeners report.
SDL_Event fingerEvent(Uint32 type, SDL_FingerID finger, float x, float y)
{
    SDL_Event event{};
    event.type = type;
    event.tfinger.fingerId = finger;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

SDL_Event plainEvent(Uint32 type)
{
    SDL_Event event{};
    event.type = type;
    return event;
}

// The listeners and their lambdas write into this object by reference, so a test declares it
// outside the launch callback, where it lasts for the whole run.
struct Heard {
    std::vector<std::string> keys;
    std::vector<std::string> text;
    std::vector<std::string> touches;
};

// Listens to everything the platform loop dispatches and writes it down as short strings.
void listenTo(Heard& heard)
{
    auto& dispatcher = *engine::Director::getInstance().getEventDispatcher();
    auto keys = engine::EventListenerKeyboard::create();
    // Capturing the reference parameter by reference binds to the caller's object, so the lambda
    // stays valid after this function returns.
    keys->onKeyPressed = [&](engine::KeyCode key, engine::Event*) { heard.keys.push_back("down " + std::to_string(int(key))); };
    keys->onKeyReleased = [&](engine::KeyCode key, engine::Event*) { heard.keys.push_back("up " + std::to_string(int(key))); };
    dispatcher.addEventListenerWithFixedPriority(keys, 1);
    auto text = engine::EventListenerTextInput::create();
    text->onTextInput = [&](const std::string& utf8) { heard.text.push_back(utf8); };
    dispatcher.addEventListenerWithFixedPriority(text, 1);
    auto touches = engine::EventListenerTouchAllAtOnce::create();
    auto note = [&](const char* phase) {
        // phase is a parameter of the outer lambda and gone by the time a touch arrives, so it is
        // copied; the literals it points to last for the whole program.
        return [&heard, phase](const std::vector<engine::Touch*>& list, engine::Event*) {
            for (auto* t : list) {
                char line[96];
                // Writes phase, touch id and the position rounded to whole units, for example
                // \"began 1 240,480\". Several touches in one event give one line each, in the
                // order of the list.
                std::snprintf(line, sizeof line, "%s %d %.0f,%.0f", phase, t->getId(), t->getLocation().x,
                              t->getLocation().y);
                heard.touches.push_back(line);
            }
        };
    };
    touches->onTouchesBegan = note("began");
    touches->onTouchesMoved = note("moved");
    touches->onTouchesEnded = note("ended");
    touches->onTouchesCancelled = note("cancelled");
    dispatcher.addEventListenerWithFixedPriority(touches, 1);
}

class ApplicationRunTest : public ::testing::Test {
protected:
    // A failed assertion leaves a test before its own clean-up. Dropping the sink here keeps it
    // from writing into a vector that no longer exists.
    void TearDown() override { engine::setLogSink(nullptr); }

    // Width, height and the centre pixel of a PNG, or nothing when it cannot be read.
    struct Picture {
        int width = 0, height = 0;
        uint8_t r = 0, g = 0, b = 0;
    };
    static std::optional<Picture> readPng(const fs::path& path)
    {
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (!loaded) return std::nullopt;
        // Converts to a fixed byte order, so the first three bytes of a pixel are red, green and
        // blue whatever format the file was loaded in. The loaded surface is freed right after,
        // whether or not this works.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        if (!rgba) return std::nullopt;
        Picture picture{rgba->w, rgba->h};
        // Rows are stepped by pitch, because a surface may pad its rows beyond width * 4 bytes. In
        // a 960 x 640 picture this lands on row 320, 1920 bytes into it.
        const auto* pixel = static_cast<const uint8_t*>(rgba->pixels) + (rgba->h / 2) * rgba->pitch + (rgba->w / 2) * 4;
        picture.r = pixel[0], picture.g = pixel[1], picture.b = pixel[2];
        SDL_FreeSurface(rgba);
        return picture;
    }

    test_support::TestFolder dir_{"application_test"};
};

TEST_F(ApplicationRunTest, HeadlessRunsExactlyTheStepLimitAndSavesTheLastFrame)
{
    auto owned = std::make_unique<engine::SilentAudioEngine>();
    // Ownership moves to the audio engine in the next line. This pointer stays usable until
    // install(nullptr) below, so the recorded calls are read before that.
    auto* recorder = owned.get();
    // Installed before the run, so that the launch callback can check that a headless run keeps an
    // audio engine that is already there.
    engine::AudioEngine::install(std::move(owned));
    ProbeApp app;
    bool silent = false, hadView = false, headless = false;
    app.onLaunch = [&](ProbeApp& a) {
        silent = &engine::AudioEngine::getInstance() == recorder;
        engine::AudioEngine::getInstance().playEffect("sound/effect/appear.mp3");
        hadView = a.hasView();
        headless = a.isHeadless();
        EXPECT_TRUE(a.createWindow("My Game", 960, 640)) << "a headless run keeps its surface";
    };
    engine::AppOptions options;
    options.headless = true;
    options.frameLimit = 7;
    options.screenshotPath = (dir_ / "last.png").string();
    // The Director's counter goes on across runs, so the limit is checked against the difference.
    const auto framesBefore = engine::Director::getInstance().getTotalFrames();

    EXPECT_EQ(app.run(options), 0);
    EXPECT_EQ(engine::Director::getInstance().getTotalFrames() - framesBefore, 7u);
    EXPECT_EQ(app.hooks, (std::vector<std::string>{"gl", "launch"}));
    EXPECT_TRUE(silent && hadView && headless);
    EXPECT_EQ(recorder->callsOf("playEffect").size(), 1u) << "the test's recorder heard the launch";
    engine::AudioEngine::install(nullptr);
    EXPECT_EQ(engine::Application::getInstance(), &app);
    EXPECT_FALSE(app.hasView()) << "the surface goes with the run";

    auto picture = readPng(options.screenshotPath);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 960);
    // The picture has the size of the window, not that of the 2000 x 2000 layer.
    EXPECT_EQ(picture->height, 640);
    EXPECT_EQ(picture->r, 255);
    EXPECT_EQ(picture->g, 0);
}

// Writes down the step count of every frame it is drawn in.
class DrawCounter : public engine::Node {
public:
    void draw(engine::Renderer&, const engine::AffineTransform&) override
    {
        // The count is that of completed steps, so 0 stands for a drawing made before the first
        // step.
        drawnAt.push_back(int(engine::Director::getInstance().getTotalFrames()));
    }
    std::vector<int> drawnAt;
};

TEST_F(ApplicationRunTest, HeadlessRunsDrawOnlyTheFramesThatAreSavedOrMeasured)
{
    struct Case {
        const char* name;
        int every;
        bool screenshot;
        bool stats;
        std::vector<int> drawn;
    };
    // With a limit of 7 and a picture every 3 steps, frames 3 and 6 belong to the series and 7 is
    // the final picture. Without a picture or stats nothing is drawn at all.
    const std::vector<Case> cases = {
        {"nothing asked", 0, false, false, {}},
        {"last frame", 0, true, false, {7}},
        {"series of three", 3, true, false, {3, 6, 7}},
        // Measured frames start warm: the scene is drawn once before the first step.
        {"stats", 0, false, true, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the step count back to zero, since each case compares absolute frame numbers.
        engine::Director::getInstance().reset();
        // The test keeps its own reference, so the list can still be read after the run is over.
        auto counter = engine::makeRef<DrawCounter>();
        ProbeApp app;
        app.onLaunch = [&](ProbeApp&) { engine::Director::getInstance().getRunningScene()->addChild(counter); };
        engine::AppOptions options;
        options.headless = true;
        options.frameLimit = 7;
        options.stats = c.stats;
        options.screenshotEvery = c.every;
        if (c.screenshot) options.screenshotPath = (dir_ / "last.png").string();
        // Captured and thrown away, to keep the stats report out of the test output.
        testing::internal::CaptureStdout();
        EXPECT_EQ(app.run(options), 0);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(counter->drawnAt, c.drawn);
    }
    for (const char* name : {"last.png", "last-000003.png", "last-000006.png"}) {
        auto picture = readPng(dir_ / name);
        ASSERT_TRUE(picture) << name;
        EXPECT_EQ(picture->r, 255) << name;
    }
    // The final frame gets the plain name only; 7 is not a multiple of 3, so the series has no
    // picture for it.
    EXPECT_FALSE(fs::exists(dir_ / "last-000007.png"));
}

TEST_F(ApplicationRunTest, AHeadlessRunThatQuitsEarlyStillSavesWhereItStopped)
{
    ProbeApp app;
    app.onLaunch = [&](ProbeApp&) {
        // Asks again on each step from the first one on, so the run does not hang on a single
        // event.
        engine::Director::getInstance().getScheduler()->schedule(
            [](float) {
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
            },
            &app, 0, false, "quit");
    };
    engine::AppOptions options;
    options.headless = true;
    options.frameLimit = 100;
    options.screenshotPath = (dir_ / "early.png").string();
    EXPECT_EQ(app.run(options), 0);
    // The request travels through SDL's event queue and takes effect when that is next read, so
    // only an early end is checked, not an exact step.
    EXPECT_LT(engine::Director::getInstance().getTotalFrames(), 100u);
    auto picture = readPng(options.screenshotPath);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->r, 255);
}

// The game's own way out (its quit dialog, the level runner) must stop the run as closing the
// window does: at the end of the step that asked, not some frames later.
TEST_F(ApplicationRunTest, AQuitRequestEndsTheRunAfterTheStepThatAskedForIt)
{
    ProbeApp app;
    int steps = 0;
    app.onLaunch = [&](ProbeApp&) {
        engine::Director::getInstance().getScheduler()->schedule(
            [&steps](float) {
                // The count continues past 3 if the run does, but the request is made once, in the
                // third step.
                if (++steps == 3) engine::requestQuit();
            },
            &app, 0, false, "quit");
    };
    engine::AppOptions options;
    options.headless = true;
    options.frameLimit = 100;
    const auto framesBefore = engine::Director::getInstance().getTotalFrames();
    EXPECT_EQ(app.run(options), 0);
    // Exactly three: the step that asked is completed and counted, and no further one starts.
    EXPECT_EQ(engine::Director::getInstance().getTotalFrames() - framesBefore, 3u);
}

TEST_F(ApplicationRunTest, AFailedLaunchEndsTheRunWithAnError)
{
    ProbeApp app;
    app.launchSucceeds = false;
    engine::AppOptions options;
    options.headless = true;
    options.frameLimit = 3;
    options.screenshotPath = (dir_ / "never.png").string();
    engine::setLogQuiet(true);
    // The launch has already set a running scene when it reports failure, so the result alone has
    // to keep the loop from stepping and the picture from being written.
    EXPECT_NE(app.run(options), 0);
    engine::setLogQuiet(false);
    EXPECT_EQ(engine::Director::getInstance().getTotalFrames(), 0u);
    EXPECT_FALSE(fs::exists(options.screenshotPath));
}

TEST_F(ApplicationRunTest, StatsAreReportedAtExit)
{
    ProbeApp app;
    engine::AppOptions options;
    options.headless = true;
    options.frameLimit = 4;
    options.stats = true;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(app.run(options), 0);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("frames: 4"), std::string::npos) << out;
    // The scene holds a single colour layer, so each measured frame needs one draw call and
    // minimum, average and maximum agree.
    EXPECT_NE(out.find("draw calls: min 1 avg 1.0 max 1"), std::string::npos) << out;
    EXPECT_NE(out.find("texture switches:"), std::string::npos) << out;
}

TEST_F(ApplicationRunTest, KeysTextFingersAndLifeCycleReachTheGame)
{
    ProbeApp app;
    Heard heard;
    app.onLaunch = [&](ProbeApp&) {
        listenTo(heard);
        // Left and A are bound to the same game key. The press of A adds nothing while Left is
        // held, and the release of Left is not passed on while A is still down; only the last
        // release is.
        pushEvent(keyEvent(SDL_KEYDOWN, SDLK_LEFT));
        pushEvent(keyEvent(SDL_KEYDOWN, SDLK_LEFT, true)); // auto-repeat
        pushEvent(keyEvent(SDL_KEYDOWN, SDLK_a));          // a second holder of the same key
        pushEvent(keyEvent(SDL_KEYUP, SDLK_LEFT));
        pushEvent(keyEvent(SDL_KEYUP, SDLK_a));
        pushEvent(keyEvent(SDL_KEYDOWN, SDLK_SPACE));
        pushEvent(keyEvent(SDL_KEYUP, SDLK_q)); // no game key
        SDL_Event text{};
        text.type = SDL_TEXTINPUT;
        // The umlaut takes two bytes in UTF-8, and the listener has to receive both unchanged.
        std::snprintf(text.text.text, sizeof text.text.text, "%s", "N\xc3\xb6");
        pushEvent(text);
        // On the 960 x 640 area, (0.25, 0.25) becomes x = 240 and y = (1 - 0.25) * 640 = 480, and
        // (0.5, 1.0) becomes (480, 0).
        pushEvent(fingerEvent(SDL_FINGERDOWN, 501, 0.25f, 0.25f));
        pushEvent(fingerEvent(SDL_FINGERDOWN, 502, 0.5f, 1.0f));
        pushEvent(fingerEvent(SDL_FINGERMOTION, 501, 0.5f, 0.5f));
        pushEvent(fingerEvent(SDL_FINGERUP, 501, 0.5f, 0.5f));
        pushEvent(fingerEvent(SDL_FINGERDOWN, 503, 0.0f, 0.0f)); // takes the freed id
        // Sent twice in a row, yet the game must hear of the background once; the hooks below hold
        // a single entry.
        pushEvent(plainEvent(SDL_APP_WILLENTERBACKGROUND));
        pushEvent(plainEvent(SDL_APP_WILLENTERBACKGROUND));
        pushEvent(plainEvent(SDL_APP_DIDENTERFOREGROUND));
    };
    engine::AppOptions options;
    options.headless = true;
    options.frameLimit = 3;
    EXPECT_EQ(app.run(options), 0);

    // 23 is the key of Left and A, 56 that of Space. The repeat and the unbound Q leave no trace,
    // and Space, which is never released, gets no \"up\" from the change to the background.
    EXPECT_EQ(heard.keys, (std::vector<std::string>{"down 23", "up 23", "down 56"}));
    EXPECT_EQ(heard.text, (std::vector<std::string>{"N\xc3\xb6"}));
    // SDL's finger ids are replaced by small ones starting at 1, and a new finger takes the lowest
    // free id: 503 becomes 1 because 501 was lifted, while 502 is still 2.
    EXPECT_EQ(heard.touches, (std::vector<std::string>{
                                 "began 1 240,480", "began 2 480,0", "moved 1 480,320", "ended 1 480,320",
                                 "began 1 0,640",
                                 // going to the background lifts every finger
                                 "cancelled 1 0,640", "cancelled 2 480,0"}));
    EXPECT_EQ(app.hooks, (std::vector<std::string>{"gl", "launch", "background", "foreground"}));
}

TEST_F(ApplicationRunTest, KeysGoThroughTheKeyMapAndACapturedKeyReachesNobody)
{
    engine::KeyMap& map = engine::KeyMap::getInstance();
    // Replaces the binding of the jump key instead of adding to it, which is why Space is silent
    // below.
    map.bind(engine::KeyCode::KEY_SPACE, {SDLK_j});
    std::vector<SDL_Keycode> captured;
    ProbeApp app;
    Heard heard;
    app.onLaunch = [&](ProbeApp&) {
        listenTo(heard);
        // Takes the next key press only: Q goes to this callback, its release is swallowed as
        // well, and J after it reaches the game normally.
        map.captureNextKey([&](SDL_Keycode key) { captured.push_back(key); });
        pushEvent(keyEvent(SDL_KEYDOWN, SDLK_q));
        pushEvent(keyEvent(SDL_KEYUP, SDLK_q));
        pushEvent(keyEvent(SDL_KEYDOWN, SDLK_j));
        pushEvent(keyEvent(SDL_KEYUP, SDLK_j));
        pushEvent(keyEvent(SDL_KEYDOWN, SDLK_SPACE));
        pushEvent(keyEvent(SDL_KEYUP, SDLK_SPACE));
    };
    engine::AppOptions options;
    options.headless = true;
    options.frameLimit = 2;
    EXPECT_EQ(app.run(options), 0);
    EXPECT_EQ(captured, std::vector<SDL_Keycode>{SDLK_q});
    EXPECT_EQ(heard.keys, (std::vector<std::string>{"down 56", "up 56"})) << "J jumps; Space no longer does";
}

TEST_F(ApplicationRunTest, AWindowTakesTheMouseAsTouchZeroAndFollowsFocus)
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // Other drivers might open a real window, with a size and focus events of their own, so the
    // test runs only with the dummy one.
    if (!driver || std::string(driver) != "dummy") GTEST_SKIP() << "needs SDL's dummy video driver";
    ProbeApp app;
    Heard heard;
    bool created = false;
    engine::Size visible;
    app.onLaunch = [&](ProbeApp& a) {
        // Unlike a headless run, a windowed one has no view until the game creates it. The order
        // of the conditions matters: the first has to be read before createWindow.
        created = !a.hasView() && a.createWindow("My Game", 960, 640) && a.hasView();
        visible = engine::Director::getInstance().getVisibleSize();
        listenTo(heard);
        Uint32 windowId = SDL_GetWindowID(a.getWindow());
        SDL_Event down{};
        down.type = SDL_MOUSEBUTTONDOWN;
        down.button.button = SDL_BUTTON_LEFT;
        down.button.windowID = windowId;
        // Mouse positions are in window pixels from the top: (480, 160) becomes (480, 640 - 160) =
        // (480, 480), and the move to (96, 640) becomes (96, 0).
        down.button.x = 480;
        down.button.y = 160;
        pushEvent(down);
        SDL_Event move{};
        move.type = SDL_MOUSEMOTION;
        move.motion.windowID = windowId;
        move.motion.x = 96;
        move.motion.y = 640;
        pushEvent(move);
        SDL_Event up = down;
        up.type = SDL_MOUSEBUTTONUP;
        pushEvent(up);
        SDL_Event touchMouse = down; // what SDL makes up from a finger
        // SDL also reports a finger as a mouse with this id. Taking it for a real press would give
        // a second \"began 0\" for a touch the finger events already cover.
        touchMouse.button.which = SDL_TOUCH_MOUSEID;
        pushEvent(touchMouse);
        SDL_Event focus{};
        focus.type = SDL_WINDOWEVENT;
        focus.window.windowID = windowId;
        focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        pushEvent(focus);
        // Focus is already lost, so minimizing must not announce the background again; restoring
        // then brings the single foreground call.
        focus.window.event = SDL_WINDOWEVENT_MINIMIZED;
        pushEvent(focus);
        focus.window.event = SDL_WINDOWEVENT_RESTORED;
        pushEvent(focus);
    };
    engine::AppOptions options;
    options.frameLimit = 2;
    options.screenshotPath = (dir_ / "window.png").string();
    EXPECT_EQ(app.run(options), 0);

    EXPECT_TRUE(created);
    EXPECT_FLOAT_EQ(visible.width, 960);
    EXPECT_FLOAT_EQ(visible.height, 640);
    EXPECT_EQ(heard.touches, (std::vector<std::string>{"began 0 480,480", "moved 0 96,0", "ended 0 480,480"}));
    EXPECT_EQ(app.hooks, (std::vector<std::string>{"gl", "launch", "background", "foreground"}));
    auto picture = readPng(options.screenshotPath);
    ASSERT_TRUE(picture) << "read back from the window before it was shown";
    EXPECT_EQ(picture->width, 960);
    EXPECT_EQ(picture->r, 255);
}

TEST_F(ApplicationRunTest, AResizedWindowWidensTheVisibleAreaAndRescalesTheMouse)
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver || std::string(driver) != "dummy") GTEST_SKIP() << "needs SDL's dummy video driver";
    ProbeApp app;
    Heard heard;
    app.onLaunch = [&](ProbeApp& a) {
        ASSERT_TRUE(a.createWindow("My Game", 960, 640));
        listenTo(heard);
        SDL_SetWindowSize(a.getWindow(), 1440, 720);
        SDL_Event resized{};
        resized.type = SDL_WINDOWEVENT;
        resized.window.windowID = SDL_GetWindowID(a.getWindow());
        resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
        resized.window.data1 = 1440;
        resized.window.data2 = 720;
        // The size event stands in the queue ahead of the mouse press, so the press is converted
        // with the new scale.
        pushEvent(resized);
        SDL_Event down{};
        down.type = SDL_MOUSEBUTTONDOWN;
        down.button.button = SDL_BUTTON_LEFT;
        down.button.windowID = resized.window.windowID;
        down.button.x = 1440;
        down.button.y = 0;
        pushEvent(down);
    };
    engine::AppOptions options;
    options.frameLimit = 2;
    EXPECT_EQ(app.run(options), 0);

    // Fixed height: 640 design units tall, as wide as the window's shape allows.
    EXPECT_FLOAT_EQ(engine::Director::getInstance().getVisibleSize().width, 1280);
    EXPECT_FLOAT_EQ(engine::Director::getInstance().getVisibleSize().height, 640);
    // 720 pixels show 640 units, a scale of 1.125: x = 1440 / 1.125 = 1280, and the window's top
    // edge is y = 640.
    EXPECT_EQ(heard.touches, (std::vector<std::string>{"began 0 1280,640"}));
}

// The two data fields carry the new size for a size event; for kinds without a payload they stay
// 0.
SDL_Event windowEvent(SDL_Window* window, Uint8 kind, int data1 = 0, int data2 = 0)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(window);
    event.window.event = kind;
    event.window.data1 = data1;
    event.window.data2 = data2;
    return event;
}

// x and y are window pixels with y growing downwards. A caller turns the result into a release by
// changing its type.
SDL_Event mouseDown(SDL_Window* window, int x, int y)
{
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.windowID = SDL_GetWindowID(window);
    down.button.x = x;
    down.button.y = y;
    return down;
}

TEST_F(ApplicationRunTest, AGameThatKeepsItsAreaLetterboxesAResizedWindowAndMapsTheMouseThroughTheBars)
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver || std::string(driver) != "dummy") GTEST_SKIP() << "needs SDL's dummy video driver";
    // A new file without a remembered size, so the window opens at 960 x 640 and that area is the
    // one to be kept.
    engine::UserDefault store((dir_ / "UserDefault.json").string());
    ProbeApp app;
    Heard heard;
    app.onLaunch = [&](ProbeApp& a) {
        ASSERT_TRUE(a.createWindow(engine::WindowSetup{"My Game", 960, 640, true, &store}));
        listenTo(heard);
        SDL_SetWindowSize(a.getWindow(), 1440, 720);
        pushEvent(windowEvent(a.getWindow(), SDL_WINDOWEVENT_SIZE_CHANGED, 1440, 720));
        // 960 x 640 shown 1080 x 720, with bars of 180 on either side.
        pushEvent(mouseDown(a.getWindow(), 1260, 0));
        // The picture starts 180 pixels in and is scaled by 1.125. The press at x = 1260 gives
        // (1260 - 180) / 1.125 = 960, and this release at the lower left corner of the picture
        // gives (0, 0).
        SDL_Event up = mouseDown(a.getWindow(), 180, 720);
        up.type = SDL_MOUSEBUTTONUP;
        pushEvent(up);
    };
    engine::AppOptions options;
    options.frameLimit = 2;
    EXPECT_EQ(app.run(options), 0);

    EXPECT_FLOAT_EQ(engine::Director::getInstance().getVisibleSize().width, 960) << "the screens' area stays";
    EXPECT_FLOAT_EQ(engine::Director::getInstance().getVisibleSize().height, 640);
    EXPECT_EQ(heard.touches, (std::vector<std::string>{"began 0 960,640", "ended 0 0,0"}));
    // A second store reads the file itself, so the check passes only if the run wrote the size to
    // disk and did not just keep it in memory.
    engine::UserDefault reread(store.getFilePath());
    EXPECT_EQ(reread.getIntegerForKey(engine::WindowSettings::kWidthKey), 1440) << "the windowed size is kept at exit";
    EXPECT_EQ(reread.getIntegerForKey(engine::WindowSettings::kHeightKey), 720);
}

TEST_F(ApplicationRunTest, F11AndAltEnterSwitchFullscreenAndTheNextStartOpensAsLeft)
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver || std::string(driver) != "dummy") GTEST_SKIP() << "needs SDL's dummy video driver";
    const std::string storePath = (dir_ / "UserDefault.json").string();
    {
        // The store is closed at the end of this block, and the flush makes sure that the first
        // run finds the settings in the file.
        engine::UserDefault store(storePath);
        engine::WindowSettings{false, 1200, 700}.save(store);
        ASSERT_TRUE(store.flush());
    }
    struct Run {
        int width = 0, height = 0;
        float visibleWidth = 0;
        bool fullscreenAtStart = false;
    };
    // Plays one start of the game, with a new store and a new application, so that the file is the
    // only thing that carries window state from one run to the next.
    auto start = [&](std::vector<SDL_Event> keys, bool& fullscreenAtEnd) {
        engine::UserDefault store(storePath);
        ProbeApp app;
        Heard heard;
        Run run;
        app.onLaunch = [&](ProbeApp& a) {
            ASSERT_TRUE(a.createWindow(engine::WindowSetup{"My Game", 960, 640, true, &store}));
            SDL_GetWindowSize(a.getWindow(), &run.width, &run.height);
            run.visibleWidth = engine::Director::getInstance().getVisibleSize().width;
            run.fullscreenAtStart = a.isFullscreen();
            listenTo(heard);
            for (const SDL_Event& key : keys) pushEvent(key);
        };
        engine::AppOptions options;
        options.frameLimit = 2;
        EXPECT_EQ(app.run(options), 0);
        // Read after the run, when the window is gone, so the application has to remember the last
        // state.
        fullscreenAtEnd = app.isFullscreen();
        EXPECT_TRUE(heard.keys.empty()) << "the shortcut is the window's, not the game's";
        return run;
    };
    SDL_Event altEnter = keyEvent(SDL_KEYDOWN, SDLK_RETURN);
    // The modifier sits in the event itself, which is where the shortcut has to look for it; the
    // plain Return release that follows must not reach the game either.
    altEnter.key.keysym.mod = KMOD_LALT;
    bool fullscreen = false;
    Run first = start({keyEvent(SDL_KEYDOWN, SDLK_F11), keyEvent(SDL_KEYUP, SDLK_F11)}, fullscreen);
    EXPECT_EQ(first.width, 1200) << "the remembered size";
    EXPECT_EQ(first.height, 700);
    // The area is fitted to the window as it opens: 640 * 1200 / 700 is about 1097 units. Compare
    // the letterbox test, where the same kind of window is resized only after opening.
    EXPECT_NEAR(first.visibleWidth, 640.0f * 1200 / 700, 0.01f);
    EXPECT_FALSE(first.fullscreenAtStart);
    EXPECT_TRUE(fullscreen);

    Run second = start({altEnter, keyEvent(SDL_KEYUP, SDLK_RETURN)}, fullscreen);
    EXPECT_TRUE(second.fullscreenAtStart) << "left fullscreen, starts fullscreen";
    EXPECT_FALSE(fullscreen) << "Alt+Enter goes back into the window";

    // Without any key, this run shows what the second one left in the file.
    Run third = start({}, fullscreen);
    EXPECT_FALSE(third.fullscreenAtStart);
    EXPECT_EQ(third.width, 1200) << "the windowed size outlives a fullscreen run";
    EXPECT_EQ(third.height, 700);
}

TEST_F(ApplicationRunTest, ASizeOnTheCommandLineWinsOverTheRememberedOne)
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver || std::string(driver) != "dummy") GTEST_SKIP() << "needs SDL's dummy video driver";
    engine::UserDefault store((dir_ / "UserDefault.json").string());
    engine::WindowSettings{true, 1200, 700}.save(store);
    ProbeApp app;
    int width = 0, height = 0;
    // Starts as true, so the check below fails if the launch never gets to set it.
    bool fullscreen = true;
    app.onLaunch = [&](ProbeApp& a) {
        ASSERT_TRUE(a.createWindow(engine::WindowSetup{"My Game", 960, 640, true, &store}));
        SDL_GetWindowSize(a.getWindow(), &width, &height);
        fullscreen = a.isFullscreen();
    };
    // Both remembered values are contradicted: the size on the command line replaces 1200 x 700
    // and also keeps the window from starting fullscreen.
    auto options = engine::parseAppOptions({"--size", "800x600", "--frames", "1"});
    ASSERT_TRUE(options);
    EXPECT_EQ(app.run(*options), 0);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_FALSE(fullscreen);
    // Keeping 640 units of height would leave 640 * 800 / 600, about 853 units of width, so the
    // minimum of 960 applies.
    EXPECT_FLOAT_EQ(engine::Director::getInstance().getVisibleSize().width, 960) << "never narrower than the design";
}

TEST_F(ApplicationRunTest, AGameControllerDrivesTheSameKeysAsTheKeyboard)
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver || std::string(driver) != "dummy") GTEST_SKIP() << "needs SDL's dummy video driver";
    ProbeApp app;
    Heard heard;
    int deviceIndex = -1;
    SDL_Joystick* joystick = nullptr;
    int step = 0;
    // One change every fifth step: a frame runs at most four steps, so every change is polled
    // on its own.
    auto script = [&](float) {
        // Change n happens in step 5 * n. The pointer is null before the pad is attached and after
        // it is unplugged, and then there is nothing to drive.
        if (++step % 5 != 0 || !joystick) return;
        switch (step / 5) {
        case 1: SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1); break;
        // The stick now holds the same key as the directional pad. Releasing the pad in change 3
        // therefore sends nothing, and the key comes up only when the stick returns to the middle
        // in change 4.
        case 2: SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, -32767); break;
        case 3: SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0); break;
        case 4: SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 0); break;
        case 5: SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 32767); break;
        case 6: SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1); break;
        case 7:
            // The handle is closed and cleared before the device goes, so later steps return early
            // instead of using a closed joystick.
            SDL_JoystickClose(joystick);
            joystick = nullptr;
            SDL_JoystickDetachVirtual(deviceIndex); // unplugged with A and the stick still held
            break;
        }
    };
    app.onLaunch = [&](ProbeApp& a) {
        ASSERT_TRUE(a.createWindow("My Game", 960, 640));
        listenTo(heard);
        // The dummy window never gets the focus that SDL otherwise wants before it reports a pad.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        SDL_VirtualJoystickDesc pad{};
        pad.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        pad.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        pad.naxes = SDL_CONTROLLER_AXIS_MAX;
        pad.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        // Shifting 1 by n and subtracting 1 sets the lowest n bits, for n = 3 the value 7, so the
        // pad declares all standard buttons, and with the next line all axes, as present.
        pad.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        pad.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        pad.name = "test pad";
        deviceIndex = SDL_JoystickAttachVirtualEx(&pad);
        ASSERT_GE(deviceIndex, 0) << SDL_GetError();
        // The test needs a handle of its own, because the virtual buttons and axes are set through
        // an open joystick.
        joystick = SDL_JoystickOpen(deviceIndex);
        ASSERT_NE(joystick, nullptr) << SDL_GetError();
        engine::Director::getInstance().getScheduler()->scheduleUpdate(&heard, 0, false, script);
    };
    engine::AppOptions options;
    // The unplugging comes in step 35, which leaves ten more steps for the releases to arrive.
    options.frameLimit = 45;
    EXPECT_EQ(app.run(options), 0);

    // Fatal on a different count, because the ranges below start four entries in.
    ASSERT_EQ(heard.keys.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(heard.keys.begin(), heard.keys.begin() + 4),
              (std::vector<std::string>{"down 23", "up 23", "down 24", "down 56"}));
    // Unplugging lets go of both, in whichever order SDL reports it.
    std::vector<std::string> released(heard.keys.begin() + 4, heard.keys.end());
    std::sort(released.begin(), released.end());
    EXPECT_EQ(released, (std::vector<std::string>{"up 24", "up 56"}));
}

// Sets environment variables for one scope and puts the old values back.
class ScopedEnvironment {
public:
    void set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        // The value is copied at once, since the pointer from getenv may become invalid when the
        // environment changes. An empty optional records that the variable did not exist, which is
        // not the same as an empty value.
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        // Goes backwards, so that a name set twice ends with the value it had before the first
        // change.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
            else unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The video driver SDL settles on in the current environment, or empty when none starts.
std::string chosenVideoDriver()
{
    if (SDL_VideoInit(nullptr) != 0) return {};
    // Copied into a string before the video system is shut down, so the result does not depend on
    // memory owned by SDL.
    std::string driver = SDL_GetCurrentVideoDriver();
    SDL_VideoQuit();
    return driver;
}

TEST_F(ApplicationRunTest, WithoutADisplayAWindowedRunExplainsAndFails)
{
    struct Case {
        const char* name;
        const char* videoDriver; // nullptr: let SDL pick
    } cases[] = {
        {"an unknown driver", "no-such-display"},
        {"no X or Wayland display", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Created inside the loop, so the old values are back before the next case, and also when
        // the skip below leaves the test.
        ScopedEnvironment environment;
        environment.set("SDL_VIDEODRIVER", c.videoDriver);
        environment.set("DISPLAY", nullptr);
        environment.set("WAYLAND_DISPLAY", nullptr);
        if (!c.videoDriver) {
            std::string fallback = chosenVideoDriver();
            // The dummy and offscreen drivers show nothing to a user, so they count as no display.
            // Only a driver that could open a visible window makes the test skip.
            if (!fallback.empty() && fallback != "offscreen" && fallback != "dummy")
                GTEST_SKIP() << "this machine has a real display driver: " << fallback;
        }
        std::vector<std::string> lines;
        engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
        engine::setLogQuiet(true);
        ProbeApp app;
        engine::AppOptions options;
        options.frameLimit = 1;
        int code = app.run(options);
        engine::setLogQuiet(false);
        engine::setLogSink(nullptr);

        EXPECT_NE(code, 0);
        ASSERT_FALSE(lines.empty());
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the last line begins with the advice and leaves the rest of it open.
        EXPECT_EQ(lines.back().rfind("no display: run with --headless", 0), 0u) << lines.back();
        // The run gives up after the attribute hook and before the launch, so the game never
        // builds a scene it could not show.
        EXPECT_EQ(app.hooks, (std::vector<std::string>{"gl"}));
    }
}

} // namespace
