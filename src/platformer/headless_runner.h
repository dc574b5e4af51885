#pragma once
// Plays one level session without a player: scripted input, one JSON line per frame and one per
// event, for tests, replays and anyone checking the movement.
//
//   norrik --level <file or map name> [--start-cell x,y] [--input script.txt] [--frames N]
//          [--trace out.jsonl] [--screenshot out.png] [--screenshot-every N] [--stats] [--window]
//
// Only the frames asked for are drawn: the last one for --screenshot, every Nth for the series
// of --screenshot-every, all of them for --stats (which prints the draw times at the end).
//
// With --window the session plays in a window, taking the keyboard and mouse as well.
// The input script holds one command per line, "<frame> press|release left|right|jump", "<frame> press pause" (the
// round's pause menu) or
// "<frame> touch down|up <id> <x> <y>" (session coordinates); '#' starts a comment. Frames count
// from 0, the first frame the session runs.
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/node.h"

class LevelSession;
class GameController;

struct HeadlessOptions {
    std::string level;
    bool hasStartCell = false;
    int startX = -1;
    int startY = -1;
    std::string inputScript;
    int frames = 3600;
    std::string tracePath;
    std::string screenshotPath;
    // Headless runs answer the session's dialogs themselves; a player in a window answers them.
    bool answerDialogs = true;
};

struct ScriptCommand {
    enum class Kind { PRESS, RELEASE, TOUCH_DOWN, TOUCH_UP };
    int frame = 0;
    Kind kind = Kind::PRESS;
    std::string key; // left, right, jump, pause
    int touchId = 0;
    float x = 0;
    float y = 0;
};

// Parses an input script; false with the line at fault in error.
bool parseInputScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error);

// Drives one run: feeds the script to the session before each frame and writes the trace after.
// It lives in the scene and runs after the session in every step.
class HeadlessDriver : public engine::Node {
public:
    enum class End { RUNNING, FRAME_LIMIT, FINISHED, GAME_OVER, CLOSED, LOAD_FAILED };

    ~HeadlessDriver() override;

    // Opens the level under parent. Trace lines go to out.
    bool initWith(engine::Node* parent, const HeadlessOptions& options, std::vector<ScriptCommand> script, FILE* out);
    void update(float dt) override;

    End getEnd() const { return end_; }
    static const char* endName(End end);
    LevelSession* getSession() const { return session_; }
    int getFrame() const { return frame_; }
    // Called once when the run ends.
    std::function<void(End)> onEnd;

private:
    void watch(LevelSession* session);
    void applyScript();
    void writeFrame();
    void event(const char* name, const std::string& detail = "");
    void finish(End end);

    engine::Node* parent_ = nullptr;
    LevelSession* session_ = nullptr;
    std::vector<ScriptCommand> script_;
    size_t nextCommand_ = 0;
    std::vector<engine::RefPtr<engine::Ref>> touches_;
    FILE* out_ = nullptr;
    int frame_ = 0;
    int frameLimit_ = 0;
    bool wasDead_ = false;
    End end_ = End::RUNNING;
    std::function<void()> pendingPress_;
};

// The game executable's headless mode: nothing happens (and -1 comes back) unless the arguments
// hold --level; otherwise the run's exit code (0 when the run ended as it should, 2 on bad
// arguments, 1 when the level could not be played).
int runHeadlessLevel(int argc, char** argv);
