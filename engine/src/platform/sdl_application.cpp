/*
 * Runs the application over SDL: starts the subsystems, lets the application open its window, then
 * repeats events, logic steps and drawing until a quit or the step limit. Application is the
 * public face and owns a Loop for the length of run(); the Loop holds the window, renderer, input
 * state, clock and figures. Input events become touches and key codes and reach the director's
 * dispatcher before the steps of the same turn. A headless run goes through the same loop with an
 * offscreen renderer, one step per turn and no window.
 */
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_silent_backend.h"
#include "engine/input/controller_mappings.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/key_map.h"
#include "engine/io/file_utils.h"
#include "engine/io/user_default.h"
#include "engine/log.h"
#include "engine/net/http_client.h"
#include "engine/platform/application.h"
#include "engine/platform/letterbox.h"
#include "engine/platform/window_settings.h"
#include "engine/render/render_backend.h"
#include "engine/scene/director.h"
#include "input/sdl_input.h"
#include "platform/frame_clock.h"
#include "platform/frame_stats.h"
#include "platform/message_wrap.h"
#include "platform/renderer_probe_process.h"

namespace engine {
namespace {

// The Application constructed last. A destructor clears it only while it still points to the
// object going away, so a newer one stays reachable.
Application* current = nullptr;
// What a windowed frame gives back to the system at the least, in milliseconds.
constexpr double kShortestSleepMs = 2.0;
// A GL driver that rasterises on the processor takes a few hundred milliseconds to weigh.
constexpr std::chrono::milliseconds kRendererProbePatience{3000};
// Read by createWindow() alone, so a change made after the window is open does not affect it.
GLContextAttrs contextAttrs;

// Counter ticks over ticks per second: 5,000 ticks at 1,000,000 a second are 5 ms. `to` must not
// lie before `from`, as the unsigned difference would wrap to a huge value.
double millisecondsBetween(Uint64 from, Uint64 to)
{
    return 1000.0 * static_cast<double>(to - from) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// Hands drawing on to the real renderer and, when asked, saves the finished picture just before
// the frame is shown: a window's picture is undefined once it has been presented.
class CapturingRenderer : public Renderer {
public:
    // Holds the target by reference, so the renderer must outlive it; the loop makes a fresh one
    // for each drawn frame. With no paths it only passes calls through.
    CapturingRenderer(RenderBackend& target, std::vector<std::string> capturePaths)
        : target_(target), capturePaths_(std::move(capturePaths))
    {
    }

    // True when every picture asked for was written.
    bool hasCaptured() const { return captured_; }

    void beginFrame() override { target_.beginFrame(); }
    void endFrame() override
    {
        captured_ = !capturePaths_.empty();
        // savePng() stands left of the && so that a picture that failed does not stop the next
        // from being tried, while one failure still makes the whole result false.
        for (const std::string& path : capturePaths_) captured_ = target_.savePng(path) && captured_;
        capturePaths_.clear();
        target_.endFrame();
    }
    void drawTriangles(Texture2D* texture, const Vertex* vertices, int vertexCount, const uint16_t* indices,
                       int indexCount, BlendFunc blend) override
    {
        target_.drawTriangles(texture, vertices, vertexCount, indices, indexCount, blend);
    }
    void pushClipRect(const Rect& worldRect) override { target_.pushClipRect(worldRect); }
    void popClipRect() override { target_.popClipRect(); }
    const RenderStats& getStats() const override { return target_.getStats(); }
    void setDesignSize(const Size& size) override { target_.setDesignSize(size); }
    Size getDesignSize() const override { return target_.getDesignSize(); }
    Size getPixelSize() const override { return target_.getPixelSize(); }
    void setClearColor(const Color4B& color) override { target_.setClearColor(color); }
    void setClearsOnBegin(bool clears) override { target_.setClearsOnBegin(clears); }

private:
    RenderBackend& target_;
    std::vector<std::string> capturePaths_;
    bool captured_ = false;
};

// `held` records the keys this controller's buttons keep down, one entry per press, so that
// unplugging it can release them. The stick is kept apart because it holds one direction at a
// time.
struct Controller {
    SDL_GameController* handle = nullptr;
    std::vector<KeyCode> held;
    int stick = 0; // direction of the left stick, -1, 0 or 1
};

// Without a display SDL quietly falls back to a driver that draws nowhere; that only counts as a
// display when it was asked for by name (tests do).
bool hasDisplay()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || SDL_GetNumVideoDisplays() < 1) return false;
    if (SDL_strcasecmp(driver, "offscreen") != 0 && SDL_strcasecmp(driver, "dummy") != 0) return true;
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    return requested && SDL_strcasecmp(requested, driver) == 0;
}

// Expects -1 or 1. Callers rule out 0 first, since it would come out as the right arrow.
KeyCode stickKey(int direction) { return direction < 0 ? KeyCode::KEY_LEFT_ARROW : KeyCode::KEY_RIGHT_ARROW; }

} // namespace

// The state of one run, made and dropped by run(). A windowed run has neither window nor renderer
// until createWindow() succeeds; a headless one gets its renderer in start() and keeps `window`
// null throughout.
struct Application::Loop {
    AppOptions options;
    bool sdlStarted = false;
    SDL_Window* window = nullptr;
    WindowSetup setup;
    WindowSettings remembered;
    std::unique_ptr<RenderBackend> renderer;
    bool quit = false;
    bool inBackground = false;
    bool mouseDown = false;
    Vec2 mousePoint;
    std::map<SDL_FingerID, std::pair<int, Vec2>> fingers; // SDL finger -> touch id, last point
    HeldKeys keys;
    std::map<SDL_JoystickID, Controller> controllers;
    FrameClock clock;
    FrameStats stats;
    RendererProbeProcess rendererProbe;
    // Counts logic steps, not pictures: the step limit, the numbering of the screenshot series and
    // the steps named in the figures all go by it.
    int stepsRun = 0;

    ~Loop()
    {
        for (auto& [id, controller] : controllers) SDL_GameControllerClose(controller.handle);
        // Network and audio threads end before SDL goes away.
        HttpClient::install(nullptr);
        // A headless run leaves the audio engine installed, because start() may have kept one that
        // was there before the run.
        if (!options.headless) AudioEngine::install(nullptr);
        // The renderer draws into the window, so it goes first, then the window, and SDL itself
        // last.
        renderer.reset();
        if (window) SDL_DestroyWindow(window);
        if (sdlStarted) SDL_Quit();
    }

    EventDispatcher& dispatcher() { return *Director::getInstance().getEventDispatcher(); }

    // Brings up SDL and the services around it but opens no window. On false the caller only has
    // to drop the Loop, whose destructor undoes whatever was started.
    bool start()
    {
        if (options.headless) {
            if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
                log("Application: cannot start SDL: %s", SDL_GetError());
                return false;
            }
            sdlStarted = true;
            renderer = createOffscreenRenderer(options.windowWidth, options.windowHeight);
            if (!renderer) return false;
            // The asked-for picture size is final here; a windowed run sets its frame size in
            // startFrameSize(), once the real window can be measured.
            Director::getInstance().setFrameSize(static_cast<float>(options.windowWidth),
                                                 static_cast<float>(options.windowHeight));
            // A recorder installed by a test stays; real output goes.
            if (!dynamic_cast<SilentAudioEngine*>(&AudioEngine::getInstance()))
                AudioEngine::install(std::make_unique<SilentAudioEngine>());
            return true;
        }
        // The child is a fork, so it has to be made before SDL_Init(), or it would inherit this
        // process's open display connection.
        rendererProbe.start();
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
            log("no display: run with --headless to play without a window (%s)", SDL_GetError());
            return false;
        }
        // Set before the display check, so that a start given up there still reaches SDL_Quit() in
        // the destructor.
        sdlStarted = true;
        if (!hasDisplay()) {
            log("no display: run with --headless to play without a window (SDL fell back to its %s driver)",
                SDL_GetCurrentVideoDriver());
            return false;
        }
        // Missing controller support is logged and the run goes on. The mappings are loaded only
        // once the subsystem is up.
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) log("Application: no game controllers: %s", SDL_GetError());
        else loadControllerMappings(FileUtils::getInstance().getWritablePath() + kControllerMappingsFile);
        auto audio = createMixerAudioEngine();
        // With no mixer to be had, a silent engine takes its place and the game plays on without
        // sound.
        AudioEngine::install(audio ? std::move(audio) : std::make_unique<SilentAudioEngine>());
        return true;
    }

    // Measured in drawable pixels, which the viewport and frame size need. On a high-density
    // display this can be larger than windowSize().
    Size windowPixels() const
    {
        int width = 0, height = 0;
        SDL_GetWindowSizeInPixels(window, &width, &height);
        return {static_cast<float>(width), static_cast<float>(height)};
    }

    // Measured in window units, the ones mouse events and SDL_SetWindowSize() use.
    Size windowSize() const
    {
        int width = 0, height = 0;
        SDL_GetWindowSize(window, &width, &height);
        return {static_cast<float>(width), static_cast<float>(height)};
    }

    // The visible area as the window opens; kept afterwards when the screens ask for it.
    void startFrameSize()
    {
        const Size pixels = windowPixels();
        if (pixels.width <= 0 || pixels.height <= 0) return;
        Director& director = Director::getInstance();
        // The kept area has the design's height and a width that follows the window's shape within
        // limits. A 960x640 design in a 1280x720 window gives about 1138x640.
        if (setup.keepsVisibleArea) {
            const Size area = visibleAreaForWindow(pixels, director.getDesignResolutionSize());
            director.setFrameSize(area.width, area.height);
        } else {
            director.setFrameSize(pixels.width, pixels.height);
        }
        renderer->setViewport(fitLetterbox(pixels, director.getVisibleSize()).viewport);
    }

    void updateFrameSize()
    {
        const Size pixels = windowPixels();
        // A window without pixels gives nothing to fit, so the last frame size and viewport stay
        // in force.
        if (pixels.width <= 0 || pixels.height <= 0) return;
        Director& director = Director::getInstance();
        if (!setup.keepsVisibleArea) director.setFrameSize(pixels.width, pixels.height);
        // When the area is kept, only the viewport follows the window: an area of 960x640 in a
        // window dragged to 1000x640 keeps scale 1 and gets bars 20 pixels wide left and right.
        renderer->setViewport(fitLetterbox(pixels, director.getVisibleSize()).viewport);
        rememberWindowedSize();
    }

    // Only a plain window's size is the player's choice; fullscreen and maximised are the desktop's.
    void rememberWindowedSize()
    {
        if (!setup.memory || (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED))) return;
        int width = 0, height = 0;
        SDL_GetWindowSize(window, &width, &height);
        if (!isUsableWindowSize(width, height)) return;
        remembered.width = width;
        remembered.height = height;
        // No flush() here, where dragging the window's edge can lead many times over;
        // applyFullscreen() and the end of runFrames() take care of it.
        remembered.save(*setup.memory);
    }

    // When SDL refuses, this returns false before the settings are touched, and setFullscreen()
    // then keeps its old flag and sends no event.
    bool applyFullscreen(bool fullscreen)
    {
        if (SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            log("Application: cannot %s fullscreen: %s", fullscreen ? "go" : "leave", SDL_GetError());
            return false;
        }
        // Not every video driver gives the window its old size back by itself.
        if (!fullscreen && isUsableWindowSize(remembered.width, remembered.height))
            SDL_SetWindowSize(window, remembered.width, remembered.height);
        // Refits at once instead of waiting for the size event. While the window is fullscreen,
        // rememberWindowedSize() returns early, so the windowed size to go back to survives.
        updateFrameSize();
        if (!setup.memory) return true;
        remembered.fullscreen = fullscreen;
        remembered.save(*setup.memory);
        setup.memory->flush();
        return true;
    }

    // Mouse events come in window units, so the point is scaled by windowSize() and not by the
    // pixel size.
    Vec2 windowPoint(float x, float y) const
    {
        return windowPointToDesign(x, y, windowSize(), Director::getInstance().getVisibleSize());
    }

    // A headless run has no window: its fingers cover the whole picture.
    Vec2 fingerPoint(const SDL_TouchFingerEvent& finger) const
    {
        // SDL reports a finger as shares of the window from 0 to 1, so a size is needed to turn it
        // into a point.
        const Size visible = Director::getInstance().getVisibleSize();
        return fingerPointToDesign(finger.x, finger.y, window ? windowSize() : visible, visible);
    }

    // The mouse is touch 0; fingers take the smallest free id above it.
    int touchIdFor(SDL_FingerID finger)
    {
        if (auto it = fingers.find(finger); it != fingers.end()) return it->second.first;
        // With ids 1 and 3 in use the search passes over 1 and stops at 2. The number of a lifted
        // finger is thus given out again and ids stay small.
        int id = 1;
        for (bool taken = true; taken; ) {
            taken = std::any_of(fingers.begin(), fingers.end(), [&](const auto& f) { return f.second.first == id; });
            if (taken) ++id;
        }
        // The point is a placeholder that reserves the id; the finger-down case fills in the real
        // position straight after.
        fingers[finger] = {id, Vec2()};
        return id;
    }

    // Keyboard keys, controller buttons and sticks all pass through here and releaseKey(), so the
    // one `keys` object decides for all of them whether the dispatcher hears of a change.
    void pressKey(KeyCode key)
    {
        if (keys.press(key)) dispatcher().handleKeyPressed(key);
    }
    void releaseKey(KeyCode key)
    {
        if (keys.release(key)) dispatcher().handleKeyReleased(key);
    }

    // Touches in progress would otherwise stay down while the player is away.
    void cancelTouches()
    {
        EventDispatcher::TouchPoints points;
        if (mouseDown) points.push_back({0, mousePoint});
        for (const auto& [finger, touch] : fingers) points.push_back(touch);
        // The map is ordered by SDL's finger ids, which say nothing about touch ids. Sorting puts
        // the mouse's 0 first and the fingers after it in ascending order.
        std::sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // The state is emptied before the handlers run. A button or finger lifted later is then no
        // longer on record, and no end follows a touch already cancelled.
        mouseDown = false;
        fingers.clear();
        if (!points.empty()) dispatcher().handleTouchesCancel(points);
    }

    void enterBackground(Application& app)
    {
        // Minimising can send several of the events that lead here, such as minimized, hidden and
        // focus lost; the application is told once.
        if (inBackground) return;
        inBackground = true;
        cancelTouches();
        app.applicationDidEnterBackground();
    }

    void enterForeground(Application& app)
    {
        if (!inBackground) return;
        inBackground = false;
        // Time spent away is not game time.
        clock.reset();
        app.applicationWillEnterForeground();
    }

    void handleWindowEvent(const SDL_WindowEvent& event, Application& app)
    {
        switch (event.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
        // Losing the focus counts as leaving even while the window is still visible: runFrames()
        // neither steps nor draws until the focus is back.
        case SDL_WINDOWEVENT_FOCUS_LOST:
            enterBackground(app);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            enterForeground(app);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            updateFrameSize();
            break;
        default:
            break;
        }
    }

    void handleControllerAdded(int deviceIndex)
    {
        SDL_GameController* handle = SDL_GameControllerOpen(deviceIndex);
        if (!handle) {
            log("Application: cannot open game controller %d: %s", deviceIndex, SDL_GetError());
            return;
        }
        // The added event carries a device index, which can shift as controllers come and go.
        // Later events carry the instance id, so that is the map's key.
        SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle));
        if (controllers.count(id)) {
            SDL_GameControllerClose(handle); // already open: SDL reports controllers present at start twice
            return;
        }
        controllers[id].handle = handle;
    }

    void handleControllerRemoved(SDL_JoystickID id)
    {
        auto it = controllers.find(id);
        if (it == controllers.end()) return;
        // No button-up will come from a controller that is gone, so its keys and stick direction
        // are released here, or they would stay down.
        for (KeyCode key : it->second.held) releaseKey(key);
        if (it->second.stick != 0) releaseKey(stickKey(it->second.stick));
        SDL_GameControllerClose(it->second.handle);
        controllers.erase(it);
    }

    void handleControllerButton(const SDL_ControllerButtonEvent& event)
    {
        auto it = controllers.find(event.which);
        KeyCode key = keyCodeFromControllerButton(static_cast<SDL_GameControllerButton>(event.button));
        if (it == controllers.end() || key == KeyCode::KEY_NONE) return;
        auto& held = it->second.held;
        if (event.state == SDL_PRESSED) {
            held.push_back(key);
            pressKey(key);
            return;
        }
        // Removes a single entry: if two buttons stand for the same key, the other one's press
        // stays on record until its own release.
        auto found = std::find(held.begin(), held.end(), key);
        // A release whose press was never recorded for this controller is dropped.
        if (found == held.end()) return;
        held.erase(found);
        releaseKey(key);
    }

    void handleControllerAxis(const SDL_ControllerAxisEvent& event)
    {
        auto it = controllers.find(event.which);
        if (it == controllers.end() || event.axis != SDL_CONTROLLER_AXIS_LEFTX) return;
        int& stick = it->second.stick;
        int direction = stickDirection(event.value, stick);
        // The axis reports every small movement, but only a change of direction goes further.
        if (direction == stick) return;
        // A flick straight from -1 to 1 releases the left arrow before pressing the right one, so
        // one stick never holds both.
        if (stick != 0) releaseKey(stickKey(stick));
        stick = direction;
        if (stick != 0) pressKey(stickKey(stick));
    }

    void handleEvent(const SDL_Event& event, Application& app)
    {
        switch (event.type) {
        case SDL_QUIT:
            quit = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            enterBackground(app);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            enterForeground(app);
            break;
        case SDL_WINDOWEVENT:
            handleWindowEvent(event.window, app);
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Mouse events that SDL makes up from fingers would count every touch twice.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || mouseDown) break;
            mouseDown = true;
            mousePoint = windowPoint(event.button.x, event.button.y);
            dispatcher().handleTouchesBegin({{0, mousePoint}});
            break;
        case SDL_MOUSEMOTION:
            // Motion counts as a touch only while the button is down; plain hovering is ignored.
            if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown) break;
            mousePoint = windowPoint(event.motion.x, event.motion.y);
            dispatcher().handleTouchesMove({{0, mousePoint}});
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || !mouseDown) break;
            mouseDown = false;
            mousePoint = windowPoint(event.button.x, event.button.y);
            dispatcher().handleTouchesEnd({{0, mousePoint}});
            break;
        case SDL_FINGERDOWN: {
            Vec2 point = fingerPoint(event.tfinger);
            int id = touchIdFor(event.tfinger.fingerId);
            fingers[event.tfinger.fingerId].second = point;
            dispatcher().handleTouchesBegin({{id, point}});
            break;
        }
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            auto it = fingers.find(event.tfinger.fingerId);
            // A finger cancelled on the way to the background has no entry any more, so the rest
            // of its movement and its lifting are ignored.
            if (it == fingers.end()) break;
            Vec2 point = fingerPoint(event.tfinger);
            it->second.second = point;
            EventDispatcher::TouchPoints touch{{it->second.first, point}};
            if (event.type == SDL_FINGERMOTION) {
                dispatcher().handleTouchesMove(touch);
            } else {
                // `touch` is already a copy, so the entry can go before the handlers run, and its
                // id is free again by then.
                fingers.erase(it);
                dispatcher().handleTouchesEnd(touch);
            }
            break;
        }
        case SDL_KEYDOWN:
            // Auto-repeat would read as the player tapping the key again.
            if (event.key.repeat) break;
            // The key map is offered the press first; one it takes reaches neither the fullscreen
            // shortcut nor the game.
            if (KeyMap::getInstance().offerPress(event.key.keysym.sym)) break;
            // Without a window the shortcut is not recognised, and the key goes on to the game
            // like any other.
            if (window && isFullscreenShortcut(event.key.keysym)) {
                app.setFullscreen(!app.isFullscreen());
                break;
            }
            pressKey(KeyMap::getInstance().translate(event.key.keysym.sym));
            break;
        case SDL_KEYUP:
            // Also runs for a key whose press was taken by the map or the shortcut; releaseKey()
            // then goes by what `keys` knows of it.
            releaseKey(KeyMap::getInstance().translate(event.key.keysym.sym));
            break;
        case SDL_TEXTINPUT:
            dispatcher().handleTextInput(event.text.text);
            break;
        case SDL_TEXTEDITING:
            dispatcher().handleTextEditing(event.edit.text);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            handleControllerAdded(event.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            handleControllerRemoved(event.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            handleControllerButton(event.cbutton);
            break;
        case SDL_CONTROLLERAXISMOTION:
            handleControllerAxis(event.caxis);
            break;
        default:
            break;
        }
    }

    void pollEvents(Application& app)
    {
        SDL_Event event;
        while (SDL_PollEvent(&event)) handleEvent(event, app);
    }

    // A scene's first draw makes the device copies of its pictures and the pictures of its texts,
    // and touches their memory for the first time: ten frames' work. Drawing the launched scene
    // once before the clock starts keeps that out of the first frame the player sees.
    void warmUp(Director& director)
    {
        // A headless run that measures nothing draws only the frames it saves.
        if (!director.getRunningScene() || (options.headless && !options.stats)) return;
        // No step runs here and stepsRun stays at 0, so this drawing counts neither towards the
        // step limit nor in the figures.
        renderer->setDesignSize(director.getVisibleSize());
        director.drawScene(*renderer);
    }

    // Runs frames until the window closes or the step limit is reached; true when the requested
    // screenshot was written (or none was asked for).
    bool runFrames(Application& app)
    {
        Director& director = Director::getInstance();
        warmUp(director);
        bool captured = false;
        // Read after the warm-up, whose time would otherwise be owed as steps in the first frame.
        Uint64 last = SDL_GetPerformanceCounter();
        for (;;) {
            // Input comes before the steps so that this turn's steps already see it, and a quit
            // ends the loop before another step runs.
            pollEvents(app);
            if (quit) break;
            if (inBackground) {
                // With a null pointer the event stays in the queue for pollEvents(). The loop
                // wakes at once when something happens and otherwise looks again after 100 ms.
                SDL_WaitEventTimeout(nullptr, 100);
                // Moved along on every waiting turn, so the pause is not handed to the clock as
                // elapsed time.
                last = SDL_GetPerformanceCounter();
                continue;
            }
            Uint64 frameStart = SDL_GetPerformanceCounter();
            // A headless run takes exactly one step per turn whatever the time, so its course does
            // not hang on the machine's speed. In a window the clock turns elapsed time into a
            // number of steps, which may be 0.
            int steps = options.headless
                            ? 1
                            : clock.advance(millisecondsBetween(last, frameStart) / 1000.0);
            last = frameStart;
            // Keeps the run from overshooting its limit: at step 98 of 100, a clock asking for 5
            // steps gets 2. A negative limit means none.
            if (options.frameLimit >= 0) steps = std::min(steps, options.frameLimit - stepsRun);
            for (int i = 0; i < steps; ++i) director.step();
            stepsRun += steps;
            Uint64 updated = SDL_GetPerformanceCounter();

            // A limit of 0 makes the very first turn the last one, with no step run.
            const bool lastFrame = options.frameLimit >= 0 && stepsRun >= options.frameLimit;
            if (frameIsDrawn(options, stepsRun, lastFrame)) {
                std::vector<std::string> pictures;
                // A turn without a step ends on the same number as the one before, so `steps > 0`
                // keeps that picture from being saved twice.
                if (steps > 0 && options.screenshotEvery > 0 && stepsRun % options.screenshotEvery == 0)
                    pictures.push_back(seriesPicturePath(options.screenshotPath, stepsRun));
                // The final picture goes to the plain path, in addition to a series picture that
                // falls on the same step.
                if (lastFrame && !options.screenshotPath.empty()) pictures.push_back(options.screenshotPath);
                renderer->setDesignSize(director.getVisibleSize());
                CapturingRenderer frame(*renderer, std::move(pictures));
                director.drawScene(frame);
                // Only the last frame decides the result. If a series picture was due on it too,
                // both files must have been written.
                captured = captured || (lastFrame && frame.hasCaptured());
            }
            Uint64 drawn = SDL_GetPerformanceCounter();
            if (options.stats) {
                const RenderStats& figures = renderer->getStats();
                // The update time starts after event handling and covers the steps alone; the draw
                // time includes writing any screenshots.
                stats.addFrame(millisecondsBetween(frameStart, updated), millisecondsBetween(updated, drawn),
                               figures.drawCalls, figures.textureSwitches, stepsRun);
            }
            if (lastFrame) break;
            if (!options.headless) {
                // Sleep off what is left of the frame, and a little even when the frame ran long:
                // a loop that never sleeps holds a whole core on a slow machine, and the frame
                // clock pays the missed steps anyway.
                double left = director.getAnimationInterval() * 1000.0 - millisecondsBetween(frameStart, drawn);
                // With a 16.7 ms interval, a frame that took 10 ms sleeps 6 ms after rounding
                // down, and one that took 20 ms sleeps 2. Taking the maximum first also keeps a
                // negative rest out of the unsigned cast.
                SDL_Delay(static_cast<Uint32>(std::max(left, kShortestSleepMs)));
            }
        }
        if (setup.memory) setup.memory->flush();
        // With no final screenshot asked for, every ending counts as success, an early quit
        // included.
        if (options.screenshotPath.empty() || captured) return true;
        // The run ended before its last frame (the game quit): a headless run draws where it
        // stopped, since it skips the frames nobody looks at; a window's picture is gone.
        if (options.headless) {
            renderer->setDesignSize(director.getVisibleSize());
            CapturingRenderer frame(*renderer, {options.screenshotPath});
            director.drawScene(frame);
            return frame.hasCaptured();
        }
        log("Application: no screenshot, the window closed before the last frame");
        return false;
    }
};

Application* Application::getInstance() { return current; }

Application::Application() { current = this; }

Application::~Application()
{
    loop_.reset();
    if (current == this) current = nullptr;
}

void Application::setGLContextAttrs(const GLContextAttrs& attrs) { contextAttrs = attrs; }
GLContextAttrs Application::getGLContextAttrs() { return contextAttrs; }

// True from start() on in a headless run, which is why run() opens no window of its own there.
bool Application::hasView() const { return loop_ && loop_->renderer; }
RenderBackend* Application::getRenderer() const { return loop_ ? loop_->renderer.get() : nullptr; }
SDL_Window* Application::getWindow() const { return loop_ ? loop_->window : nullptr; }
bool Application::isHeadless() const { return loop_ && loop_->options.headless; }

void Application::showFatalError(const std::string& title, const std::string& text) const
{
    // Logged before anything else, so the text is kept when there is no loop, no window to show it
    // over or no message box.
    log("%s: %s", title.c_str(), text.c_str());
    if (!loop_ || isHeadless()) return;
    const std::string wrapped = wrapForMessageBox(text);
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), wrapped.c_str(), getWindow()) != 0)
        log("Application: cannot show the message box: %s", SDL_GetError());
}

bool Application::createWindow(const std::string& title, int width, int height)
{
    return createWindow(WindowSetup{title, width, height});
}

void Application::setFullscreen(bool fullscreen)
{
    if (fullscreen_ == fullscreen) return;
    // Without a window just the flag and the event change, which is all a headless run needs. In a
    // windowed run, createWindow() later replaces the flag with the settings it opens with.
    if (loop_ && loop_->window && !loop_->applyFullscreen(fullscreen)) return;
    // Set before the event goes out, so that listeners asking isFullscreen() get the new state.
    fullscreen_ = fullscreen;
    Director::getInstance().getEventDispatcher()->dispatchCustomEvent(kFullscreenChangedEvent);
}

bool Application::createWindow(const WindowSetup& setup)
{
    if (!loop_) {
        log("Application: createWindow before run()");
        return false;
    }
    // A headless run has nothing to open, and a second call keeps the first window and ignores the
    // new setup; both count as success.
    if (loop_->options.headless || loop_->window) return true;
    // SDL applies these attributes to what is created after they are set, so they come before the
    // window and its renderer.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, contextAttrs.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, contextAttrs.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, contextAttrs.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, contextAttrs.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, contextAttrs.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, contextAttrs.stencilBits);
    const AppOptions& options = loop_->options;
    WindowSettings wanted{false, setup.width, setup.height};
    // A size given in the options wins over a remembered one and opens windowed. Next come the
    // remembered settings, and without a memory the setup's own size.
    if (options.sizeGiven) wanted = {false, options.windowWidth, options.windowHeight};
    else if (setup.memory) wanted = WindowSettings::load(*setup.memory, setup.width, setup.height);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // Made at the windowed size even when fullscreen, so that leaving fullscreen goes back to it.
    if (wanted.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window = SDL_CreateWindow(setup.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          wanted.width, wanted.height, flags);
    if (!window) {
        log("Application: cannot open a %dx%d window: %s", wanted.width, wanted.height, SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(window, kSmallestWindowWidth, kSmallestWindowHeight);
    auto renderer = createWindowRenderer(window, loop_->rendererProbe.answer(kRendererProbePatience));
    if (!renderer) {
        // The Loop does not know this window yet, so it has to be destroyed by hand. Storing
        // everything only after the last failure point means a failed call leaves no half-made
        // view and can be repeated.
        SDL_DestroyWindow(window);
        return false;
    }
    // Making the renderer can hide and show the window again; that is not the player leaving.
    SDL_PumpEvents();
    // Pumping first brings the system's pending events into the queue, where they can be dropped.
    // A size change lost with them is made good by startFrameSize(), which measures the window
    // itself.
    SDL_FlushEvent(SDL_WINDOWEVENT);
    loop_->window = window;
    loop_->setup = setup;
    loop_->remembered = wanted;
    loop_->renderer = std::move(renderer);
    fullscreen_ = wanted.fullscreen;
    // Uses the window, setup and renderer stored just above, so it has to come after them.
    loop_->startFrameSize();
    return true;
}

bool Application::launch()
{
    if (applicationDidFinishLaunching()) return true;
    log("Application: launch failed");
    return false;
}

int Application::run(const AppOptions& options)
{
    loop_ = std::make_unique<Loop>();
    loop_->options = options;
    // Called before start() and launch(), so the attributes are in place by the time either way of
    // opening the window reads them.
    initGLContextAttrs();
    int exitCode = 1;
    // Each step needs the one before it. The application may open its own window while launching;
    // run() opens one from the options only when no renderer exists afterwards.
    if (loop_->start() && launch() &&
        (hasView() || createWindow(options.title, options.windowWidth, options.windowHeight))) {
        exitCode = loop_->runFrames(*this) ? 0 : 1;
        if (options.stats) std::printf("%s", loop_->stats.report().c_str());
    }
    // Dropping the Loop here ends the window, the network client and SDL before run() returns;
    // from then on getRenderer() and getWindow() give null.
    loop_.reset();
    return exitCode;
}

} // namespace engine
