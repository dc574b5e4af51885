/*
 * Plays one level from the command line with scripted input and writes its course as one JSON
 * object per line. runHeadlessLevel reads the arguments and the script, then runs HeadlessApp,
 * which loads the sprites, builds the scene and adds a HeadlessDriver. The driver opens the level
 * session and follows it through callbacks. On each update it writes the hero's state, advances
 * the frame, answers a waiting dialog and feeds in the commands now due. Once the driver is
 * running, its end goes through finish(), which writes the closing line and lets go of the dialog
 * presenter.
 */
#include "platformer/headless_runner.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "controller/game_controller.h"
#include "core/resource_map_editor.h"
#include "core/string_in_game.h"
#include "data/data.h"
#include "engine/input/touch.h"
#include "engine/io/file_utils.h"
#include "engine/io/user_default.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/platform/system.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "platformer/level_session.h"
#include "platformer/session_dialog.h"

// Stops at the first bad line and names it in error, counting from 1. Commands read before that
// line stay in out.
bool parseInputScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        ScriptCommand c;
        std::string verb;
        if (!(words >> c.frame)) {
            // No number could be read: a line that is blank, or was just a comment, is skipped,
            // while other text is an error.
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            error = "line " + std::to_string(number) + ": expected a frame number";
            return false;
        }
        words >> verb;
        bool ok = c.frame >= 0;
        if (verb == "press" || verb == "release") {
            c.kind = verb == "press" ? ScriptCommand::Kind::PRESS : ScriptCommand::Kind::RELEASE;
            ok = ok && static_cast<bool>(words >> c.key) &&
                (c.key == "left" || c.key == "right" || c.key == "jump" || c.key == "pause");
        } else if (verb == "touch") {
            std::string phase;
            ok = ok && static_cast<bool>(words >> phase >> c.touchId >> c.x >> c.y) && (phase == "down" || phase == "up");
            c.kind = phase == "down" ? ScriptCommand::Kind::TOUCH_DOWN : ScriptCommand::Kind::TOUCH_UP;
        } else {
            ok = false;
        }
        if (!ok) {
            error = "line " + std::to_string(number) + ": expected '<frame> press|release left|right|jump' or "
                    "'<frame> touch down|up <id> <x> <y>'";
            return false;
        }
        out.push_back(c);
    }
    // applyScript walks the list with a single index, so it must be in frame order. The stable
    // sort keeps commands of the same frame as written: a press and a release both at frame 10 are
    // not swapped.
    std::stable_sort(out.begin(), out.end(), [](const ScriptCommand& a, const ScriptCommand& b) { return a.frame < b.frame; });
    return true;
}

const char* HeadlessDriver::endName(End end)
{
    switch (end) {
    case End::RUNNING: return "running";
    case End::FRAME_LIMIT: return "frame_limit";
    case End::FINISHED: return "finished";
    case End::GAME_OVER: return "game_over";
    case End::CLOSED: return "closed";
    case End::LOAD_FAILED: return "load_failed";
    }
    return "";
}

// Opens the level and starts the driver. False means the level file could not be read or the
// session did not open; the second case also writes an end line.
bool HeadlessDriver::initWith(engine::Node* parent, const HeadlessOptions& options, std::vector<ScriptCommand> script,
                              FILE* out)
{
    parent_ = parent;
    script_ = std::move(script);
    out_ = out;
    frameLimit_ = options.frames;

    if (options.answerDialogs) {
        // The last button is the one that goes on: "Retry", "YES", "CLOSE".
        setSessionDialogPresenter([this](engine::Node*, const SessionDialog& dialog) {
            // Game over ends the run here, so no button of that dialog is pressed.
            if (dialog.title == "Game Over") {
                event("game_over");
                finish(End::GAME_OVER);
                return;
            }
            event(dialog.title == "Failed" ? "retry_dialog" : "dialog", dialog.title);
            // The action is stored for update() rather than run here, inside the session call that
            // opened the dialog. A second dialog before then replaces it.
            if (!dialog.buttons.empty()) pendingPress_ = dialog.buttons.back().onPress;
        });
    }

    std::string mapName = options.level;
    int mode = LevelSession::kModeRounds;
    namespace fs = std::filesystem;
    std::error_code ec;
    // The error_code form does not throw. If the text is no existing file, it is passed on as a
    // level name.
    if (fs::is_regular_file(options.level, ec)) {
        // A level file from outside plays from the writable directory, as downloaded maps do.
        mapName = fs::path(options.level).filename().string();
        auto bytes = engine::readCappedFile(options.level, engine::FileKind::Level);
        if (!bytes) {
            engine::log("headless: cannot read %s", options.level.c_str());
            return false;
        }
        // The file already ends in its token; it is copied as it is.
        base::Data copy(bytes->data(), static_cast<int>(bytes->size()));
        copy.saveFile(mapName, false, 0);
        mode = LevelSession::kModeLocal;
    }
    auto session = engine::makeRef<LevelSession>();
    session->setSessionMode(mode);
    // The load test below relies on this: a session that has loaded has a parent.
    session->onLoaded = [parent](LevelSession* s) { parent->addChild(s); };
    session->onSaved = [this](LevelSession* s) {
        event("save_point", s->getSaveMap() + " " + std::to_string(s->getSaveX()) + "," + std::to_string(s->getSaveY()));
    };
    // A restart brings a new session object, and the driver must follow that one from now on, or
    // its input and trace would go to the old level.
    session->onReplaced = [this](LevelSession*, LevelSession* fresh) {
        event("restart", fresh->getSaveMap());
        watch(fresh);
    };
    session->onFinished = [this](LevelSession*) {
        event("finished");
        finish(End::FINISHED);
    };
    session->onClosed = [this](LevelSession*) {
        event("closed");
        finish(End::CLOSED);
    };
    const engine::Size size = engine::Director::getInstance().getVisibleSize();
    // An empty level name fails without asking the session. Coordinates of -1 stand for no start
    // cell given.
    bool opened = options.level.empty()
                      ? false
                      : session->initWith(nullptr, size, mapName, options.hasStartCell ? options.startX : -1,
                                          options.hasStartCell ? options.startY : -1, "");
    // Both conditions count: initWith may succeed without onLoaded having put the session into the
    // scene.
    if (!opened || !session->getParent()) {
        setSessionDialogPresenter(nullptr);
        // Set directly instead of through finish(), so onEnd is not called; the caller learns of
        // the failure from the return value.
        end_ = End::LOAD_FAILED;
        std::fprintf(out_, "{\"end\":\"%s\",\"frame\":0}\n", endName(end_));
        return false;
    }
    watch(session.get());
    // Commands due at the starting frame take effect before the first update.
    applyScript();
    scheduleUpdateWithPriority(1);
    return true;
}

// A run that still counts as RUNNING is the case left to clear: finish() and the failed open reset
// the presenter themselves.
HeadlessDriver::~HeadlessDriver()
{
    // The presenter answers dialogs on this driver's behalf; it must not outlive it.
    if (end_ == End::RUNNING) setSessionDialogPresenter(nullptr);
}

void HeadlessDriver::watch(LevelSession* session)
{
    session_ = session;
    // A fresh session starts with a living hero, so its first death is reported again.
    wasDead_ = false;
}

void HeadlessDriver::applyScript()
{
    // Runs all commands that are due and stops at the first later one. With commands at 10, 10 and
    // 12, frame 10 runs two and leaves the third. nextCommand_ does not go back, so each runs
    // once.
    while (nextCommand_ < script_.size() && script_[nextCommand_].frame <= frame_) {
        const ScriptCommand& c = script_[nextCommand_++];
        // Pause has no key code here: the press opens the menu directly and the release is
        // ignored.
        if (c.key == "pause") {
            if (c.kind == ScriptCommand::Kind::PRESS) session_->openPauseMenu();
            continue;
        }
        // Touch commands have an empty key and end up with KEY_SPACE, which their cases below do
        // not use.
        auto key = c.key == "left" ? engine::KeyCode::KEY_LEFT_ARROW
                                   : c.key == "right" ? engine::KeyCode::KEY_RIGHT_ARROW : engine::KeyCode::KEY_SPACE;
        switch (c.kind) {
        case ScriptCommand::Kind::PRESS: session_->onKeyPressed(key); break;
        case ScriptCommand::Kind::RELEASE: session_->onKeyReleased(key); break;
        case ScriptCommand::Kind::TOUCH_DOWN: {
            auto touch = engine::makeRef<engine::Touch>(c.touchId, engine::Vec2(c.x, c.y));
            // Kept until the finger lifts, so that the session gets the same touch object at the
            // end as at the beginning.
            touches_.push_back(touch);
            session_->onTouchesBegan({touch.get()});
            break;
        }
        case ScriptCommand::Kind::TOUCH_UP:
            for (auto it = touches_.begin(); it != touches_.end(); ++it) {
                auto* touch = static_cast<engine::Touch*>(it->get());
                // The id pairs the up with its down; an up without a matching down does nothing.
                if (touch->getId() != c.touchId) continue;
                touch->moveTo(engine::Vec2(c.x, c.y));
                session_->onTouchesEnded({touch});
                // The list holds the reference behind the plain pointer, so the touch is erased
                // after the session has seen it. Erasing spoils the iterator, hence the break that
                // follows.
                touches_.erase(it);
                break;
            }
            break;
        }
    }
}

void HeadlessDriver::event(const char* name, const std::string& detail)
{
    // Without a detail the last three strings are empty and the field is left out, as in
    // {"event":"death","frame":12}.
    std::fprintf(out_, "{\"event\":\"%s\",\"frame\":%d%s%s%s}\n", name, frame_, detail.empty() ? "" : ",\"detail\":\"",
                 detail.c_str(), detail.empty() ? "" : "\"");
}

void HeadlessDriver::writeFrame()
{
    Character* hero = session_->getHero();
    std::fprintf(out_,
                 "{\"frame\":%d,\"x\":%.3f,\"y\":%.3f,\"vx\":%.3f,\"vy\":%.3f,\"ground\":%d,\"push\":%d,\"wall\":%d,"
                 "\"dead\":%s,\"control\":%s,\"pause\":%d,\"coins\":%d,\"lives\":%d,\"frames\":%d,\"live\":%zu}\n",
                 frame_, hero->getPositionX(), hero->getPositionY(), hero->speedX, hero->speedY, hero->groundCounter,
                 static_cast<int>(hero->pushDirection), static_cast<int>(hero->wallContact), hero->dead ? "true" : "false",
                 hero->control ? "true" : "false",
                 session_->getPauseCount(), session_->coins.getValue(), session_->lives.getValue(),
                 session_->frameCounter.getValue(), session_->getLiveObjects().size());
}

// The first end wins. If a dialog's action finishes the level and closes the session, one end line
// is written and onEnd runs once.
void HeadlessDriver::finish(End end)
{
    if (end_ != End::RUNNING) return;
    end_ = end;
    std::fprintf(out_, "{\"end\":\"%s\",\"frame\":%d}\n", endName(end), frame_);
    std::fflush(out_);
    unscheduleUpdate();
    setSessionDialogPresenter(nullptr);
    // Called last, when the trace is flushed and the updates have stopped, since the callback may
    // ask the application to quit.
    if (onEnd) onEnd(end);
}

void HeadlessDriver::update(float)
{
    if (end_ != End::RUNNING) return;
    // The callbacks and dialog actions run below may release the driver; this reference keeps it
    // alive until update() returns.
    engine::RefPtr<HeadlessDriver> keep = engine::RefPtr<HeadlessDriver>::share(this);
    writeFrame();
    // Compares with the previous frame, so a death gives one event and not one for every frame the
    // hero lies dead.
    if (session_->getHero()->dead && !wasDead_) event("death");
    wasDead_ = session_->getHero()->dead;
    ++frame_;
    // With frame_ at 2 and a limit of 3, the line for frame 2 has been written, the count becomes
    // 3 and the end line carries frame 3.
    if (frame_ >= frameLimit_) {
        finish(End::FRAME_LIMIT);
        return;
    }
    if (pendingPress_) {
        auto press = std::move(pendingPress_);
        // Cleared before the call, because the action may open another dialog and store a new
        // press, which clearing afterwards would lose. A moved-from std::function is not sure to
        // be empty.
        pendingPress_ = nullptr;
        press();
        // The action may have ended the run, and a finished run takes no more input.
        if (end_ != End::RUNNING) return;
    }
    // The frame has already advanced, so commands for frame 10 go in once the line for frame 9 is
    // out.
    applyScript();
}

// --- the executable's mode --------------------------------------------------------------------

namespace {

// Sets up what a level needs in order: window, sprites, language, scene and controller, and the
// driver last, because it opens the level under the controller's node.
class HeadlessApp : public engine::Application {
public:
    HeadlessApp(HeadlessOptions options, std::vector<ScriptCommand> script, FILE* out)
        : options_(std::move(options)), script_(std::move(script)), out_(out)
    {
    }

    bool applicationDidFinishLaunching() override
    {
        auto& director = engine::Director::getInstance();
        director.setDesignResolutionSize(960, 640);
        // The session lays itself out once, for the area the window opens with.
        if (!hasView()) createWindow(engine::WindowSetup{"Norrik", 960, 640, true, nullptr});
        // Decoded while the atlas loads: the level opens right after it.
        LevelSession::prefetchBackgrounds();
        std::string atlasError;
        if (!ResourceMapEditor::loadLevelSpriteFrameCache(&atlasError)) {
            showFatalError("Norrik cannot start", atlasError);
            return false;
        }
        // The run reads as the player's game does, in the player's language.
        StringInGame::sharedStringInGame()->setLanguage(StringInGame::languageOfCode(
            engine::UserDefault::getInstance().getStringForKey(StringInGame::kLanguageKey)));
        auto scene = engine::Scene::create();
        director.runWithScene(scene);
        auto controller = GameController::create();
        scene->addChild(controller);
        GameController::setInstance(controller.get());
        auto driver = engine::makeRef<HeadlessDriver>();
        // The frame limit is the application's own; other ends stop it early.
        driver->onEnd = [](HeadlessDriver::End end) {
            if (end == HeadlessDriver::End::FRAME_LIMIT) return;
            engine::requestQuit();
        };
        if (!driver->initWith(controller->getUINode(), options_, script_, out_)) return false;
        scene->addChild(driver);
        // Kept as a member so that end() can still be asked after the run. It is set on success
        // alone, so an earlier failure reads as LOAD_FAILED.
        driver_ = driver;
        return true;
    }

    HeadlessDriver::End end() const { return driver_ ? driver_->getEnd() : HeadlessDriver::End::LOAD_FAILED; }

private:
    HeadlessOptions options_;
    std::vector<ScriptCommand> script_;
    FILE* out_;
    engine::RefPtr<HeadlessDriver> driver_;
};

// Takes exactly one pair, such as "12,7". The comma test turns down "12;7", and the peek for the
// end of the text turns down "12,7x".
bool parseCell(const std::string& text, int& x, int& y)
{
    char comma = 0;
    std::istringstream in(text);
    return static_cast<bool>(in >> x >> comma >> y) && comma == ',' && in.peek() == EOF;
}

} // namespace

// Returns -1 when --level is absent and nothing was run, 2 for bad arguments or files that cannot
// be opened, and 1 when the application ended with 0 but the level did not load. Otherwise the
// application's own code is passed on.
int runHeadlessLevel(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (std::find(args.begin(), args.end(), "--level") == args.end()) return -1;
    HeadlessOptions options;
    engine::AppOptions app;
    app.headless = true;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool hasValue = i + 1 < args.size();
        std::string value = hasValue ? args[i + 1] : "";
        // Starts false for the last word, so an option that ends the command line without its
        // value is refused. Flags without a value leave through continue before this is tested.
        bool ok = hasValue;
        if (a == "--level") options.level = value;
        else if (a == "--start-cell") ok = ok && (options.hasStartCell = parseCell(value, options.startX, options.startY));
        else if (a == "--input") options.inputScript = value;
        else if (a == "--frames") ok = ok && (options.frames = std::atoi(value.c_str())) > 0;
        else if (a == "--trace") options.tracePath = value;
        else if (a == "--screenshot") options.screenshotPath = value;
        else if (a == "--screenshot-every") ok = ok && (app.screenshotEvery = std::atoi(value.c_str())) > 0;
        else if (a == "--stats") {
            app.stats = true;
            continue;
        }
        else if (a == "--window") {
            // Played by hand in a window: keyboard and mouse reach the session as in the game.
            app.headless = false;
            options.answerDialogs = false;
            continue;
        } else ok = false;
        if (!ok) {
            std::fprintf(stderr, "norrik --level: bad argument '%s'\n", a.c_str());
            return 2;
        }
        // Steps over the value just used; the loop's own increment then reaches the next option.
        ++i;
    }
    std::vector<ScriptCommand> script;
    if (!options.inputScript.empty()) {
        // A path on the command line, not an asset name.
        auto bytes = engine::readCappedFile(options.inputScript, engine::FileKind::Script);
        std::string text = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
        std::string error;
        if (!bytes || !parseInputScript(text, script, error)) {
            std::fprintf(stderr, "%s: %s\n", options.inputScript.c_str(), bytes ? error.c_str() : "cannot be read");
            return 2;
        }
    }
    FILE* out = options.tracePath.empty() ? stdout : std::fopen(options.tracePath.c_str(), "w");
    if (!out) {
        std::fprintf(stderr, "norrik --level: cannot write %s\n", options.tracePath.c_str());
        return 2;
    }
    app.frameLimit = options.frames;
    app.screenshotPath = options.screenshotPath;
    if (app.screenshotEvery > 0 && app.screenshotPath.empty()) {
        std::fprintf(stderr, "norrik --level: --screenshot-every names its pictures after --screenshot FILE\n");
        return 2;
    }
    int code;
    {
        // The inner block destroys the runner, and with it the driver that writes to out, before
        // the trace file is closed.
        HeadlessApp runner(options, script, out);
        code = runner.run(app);
        if (code == 0 && runner.end() == HeadlessDriver::End::LOAD_FAILED) code = 1;
    }
    if (out != stdout) std::fclose(out);
    return code;
}
