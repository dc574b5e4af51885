#pragma once
// The application shell: the game derives from Application and overrides the life-cycle hooks;
// run() owns SDL, the window (or an off-screen surface when headless), audio output, the event
// loop and the frame pacing, and calls the hooks at launch, on going to the background and on
// coming back.
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SDL_Window;

namespace engine {

class RenderBackend;
class UserDefault;

// How the game's window opens and what it keeps between runs.
struct WindowSetup {
    std::string title;
    // The windowed size when nothing usable is remembered.
    int width = 960;
    int height = 640;
    // Screens laid out once for the visible area keep it when the window changes shape: the
    // picture is letterboxed instead. Otherwise the visible area follows the window's shape.
    bool keepsVisibleArea = false;
    // Where the fullscreen choice and the windowed size are remembered; nowhere when null.
    UserDefault* memory = nullptr;
};

struct AppOptions {
    // No window, no audio device: an off-screen surface of the window size and silent audio,
    // one logic step per frame as fast as possible.
    bool headless = false;
    // Stop after this many logic steps; -1 runs until the window is closed.
    int frameLimit = -1;
    // When set, the last drawn frame is written there as a PNG.
    std::string screenshotPath;
    // Also write every Nth frame as a picture series next to screenshotPath (shot.png gives
    // shot-000060.png, ...); 0 for none.
    int screenshotEvery = 0;
    // Print per-frame update and draw times, draw calls and texture switches at exit.
    bool stats = false;
    // Size of the off-screen surface, and of the window when the game asks for none.
    int windowWidth = 960;
    int windowHeight = 640;
    // The size came from the command line: the window opens at it, whatever was remembered.
    bool sizeGiven = false;
    // Title of the window when the game asks for none.
    std::string title = "norrik";
};

// Command-line form: --headless, --frames N, --screenshot PATH, --screenshot-every N, --stats,
// --size WxH. Nothing (and one log line) for an unknown or malformed argument.
std::optional<AppOptions> parseAppOptions(const std::vector<std::string>& arguments);

// Where the picture of frame `frame` of a series named after `path` goes: the frame number,
// six digits, before the extension.
std::string seriesPicturePath(const std::string& path, int frame);

// A headless run draws only the frames someone looks at: the screenshot, the picture series,
// and every frame when the draw times are asked for. A window draws every frame.
bool frameIsDrawn(const AppOptions& options, int stepsRun, bool lastFrame);

// Bits of the drawing surface the game asks for; passed on to SDL before the window is made.
struct GLContextAttrs {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
};

class Application {
public:
    // The application being run; null before one is constructed.
    static Application* getInstance();

    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Called before anything is created; the place to call setGLContextAttrs.
    virtual void initGLContextAttrs() {}
    // Builds the first scene. Returning false ends run() with a non-zero code.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}

    // Returns the process exit code. A headless run keeps a silent audio backend already
    // installed (a test's recorder); when run() returns, the HTTP client has been shut down and a
    // windowed run's audio output closed, both back to their defaults.
    int run(const AppOptions& options);

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    // Whether there is something to draw on: a window, or the off-screen surface of a headless run.
    bool hasView() const;
    // Opens the resizable window and its renderer and tells the director its size. Does nothing
    // in a headless run or when a window exists. False (and one log line) on failure.
    bool createWindow(const WindowSetup& setup);
    bool createWindow(const std::string& title, int width, int height);
    // Desktop fullscreen (the display's own mode, no mode switch) or back to the window. F11 and
    // Alt+Enter switch it too. Without a window (headless) only the wish is kept. Every change
    // is told to the director's dispatcher as kFullscreenChangedEvent, so a switch on screen can
    // follow a shortcut pressed while it is shown.
    static constexpr const char* kFullscreenChangedEvent = "application_fullscreen_changed";
    void setFullscreen(bool fullscreen);
    bool isFullscreen() const { return fullscreen_; }
    RenderBackend* getRenderer() const;
    // The window, null in a headless run or before createWindow.
    SDL_Window* getWindow() const;
    bool isHeadless() const;
    // Tells the player why the game cannot go on: on the log (stderr) always and, unless headless,
    // in a message box as well, since a player who started the game from a desktop sees no stderr.
    void showFatalError(const std::string& title, const std::string& text) const;

private:
    struct Loop;
    bool launch();
    std::unique_ptr<Loop> loop_;
    bool fullscreen_ = false;
};

} // namespace engine
