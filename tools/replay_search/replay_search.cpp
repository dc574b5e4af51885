// Looks for an input script that plays a level to its exit, against the game's own simulation.
//
// It holds a direction and adds one action at a time (a new direction, with or without a jump of
// some length) just before the first place where the hero dies or stops getting on, keeping the
// action that carries it furthest along the route. Each try is a forked copy of the session
// stepped on from the moment the action starts, so a try costs only the frames it plays.
//
//   replay_search --level Map1 [--prefix script.txt] [--from F] [--route "x,y x,y ..."]
//                 [--frames N] [--out script.txt]
//
// --prefix keeps that script's commands before frame F (default: its end) untouched, deaths in it
// included; --route lists the cells (column, row from the bottom) the hero should pass in order
// (default: ever further right).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "platformer/character.h"
#include "platformer/headless_runner.h"
#include "platformer/level_session.h"

namespace {

constexpr int kTile = 40;
constexpr int kWorkers = 8;

enum class Hold { NONE, LEFT, RIGHT };

struct Action {
    int frame = 0;
    Hold hold = Hold::RIGHT;
    int jump = 0; // frames the jump key stays down, 0 for none
};

struct Route {
    std::vector<engine::Vec2> points; // hero positions to pass, in order

    // How far along the route a hero at p is, given the index of the last point passed.
    double along(const engine::Vec2& p, size_t& passed) const
    {
        if (points.empty()) return p.x;
        while (passed + 1 < points.size() && p.distance(points[passed + 1]) < 36) ++passed;
        double done = 0;
        for (size_t i = 0; i < passed; ++i) done += points[i].distance(points[i + 1]);
        if (passed + 1 >= points.size()) return done + 1000;
        double leg = points[passed].distance(points[passed + 1]);
        return done + leg - p.distance(points[passed + 1]);
    }
};

struct Outcome {
    bool finished = false;
    bool died = false;
    int endFrame = 0;      // finish, death or stall
    double best = -1e9;    // furthest along the route while alive
    int bestFrame = 0;
    double score() const { return finished ? 1e9 - endFrame : best - (died ? 150 : 0); }
};

// One level session under a fresh scene, stepped by hand.
class Run {
public:
    Run(const std::string& level, std::vector<ScriptCommand> prefix, int frames)
    {
        auto& director = engine::Director::getInstance();
        director.reset();
        auto scene = engine::Scene::create();
        director.runWithScene(scene);
        auto root = engine::Node::create();
        root->setContentSize(director.getVisibleSize());
        scene->addChild(root);
        sink_ = std::fopen("/dev/null", "w");
        HeadlessOptions options;
        options.level = level;
        options.frames = frames;
        driver_ = engine::makeRef<HeadlessDriver>();
        ok_ = driver_->initWith(root.get(), options, std::move(prefix), sink_);
        if (ok_) scene->addChild(driver_);
    }

    bool ok() const { return ok_; }
    int frame() const { return driver_->getFrame(); }
    bool running() const { return driver_->getEnd() == HeadlessDriver::End::RUNNING; }
    bool finished() const { return driver_->getEnd() == HeadlessDriver::End::FINISHED; }
    Character* hero() const { return driver_->getSession()->getHero(); }
    LevelSession* session() const { return driver_->getSession(); }
    void step() { engine::Director::getInstance().step(); }

    void key(const std::string& name, bool down)
    {
        auto code = name == "left" ? engine::KeyCode::KEY_LEFT_ARROW
                                   : name == "right" ? engine::KeyCode::KEY_RIGHT_ARROW : engine::KeyCode::KEY_SPACE;
        LevelSession* s = driver_->getSession();
        if (down) s->onKeyPressed(code);
        else s->onKeyReleased(code);
    }

private:
    engine::RefPtr<HeadlessDriver> driver_;
    FILE* sink_ = nullptr;
    bool ok_ = false;
};

// The key changes that make the actions: a direction key goes up only when it was down.
std::vector<ScriptCommand> toCommands(const std::vector<Action>& actions, Hold held = Hold::NONE)
{
    std::vector<ScriptCommand> out;
    auto add = [&](int frame, ScriptCommand::Kind kind, const char* key) {
        ScriptCommand c;
        c.frame = frame;
        c.kind = kind;
        c.key = key;
        out.push_back(c);
    };
    for (const Action& a : actions) {
        if (a.hold != held) {
            if (held != Hold::NONE) add(a.frame, ScriptCommand::Kind::RELEASE, held == Hold::LEFT ? "left" : "right");
            if (a.hold != Hold::NONE) add(a.frame, ScriptCommand::Kind::PRESS, a.hold == Hold::LEFT ? "left" : "right");
            held = a.hold;
        }
        if (a.jump > 0) {
            add(a.frame, ScriptCommand::Kind::PRESS, "jump");
            add(a.frame + a.jump, ScriptCommand::Kind::RELEASE, "jump");
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const ScriptCommand& a, const ScriptCommand& b) { return a.frame < b.frame; });
    return out;
}

// What any player does without thinking: jump when a wall has held it up for a moment (a block
// being pushed keeps moving away, so it does not count), and kick off a sticky wall while sliding
// down it. Answers whether it pressed the jump key this frame.
struct OwnJump {
    int releaseAt = -1;
    int heldUpFor = 0;
    bool holding = false; // a direction key is down
};

bool ownJump(Run& run, OwnJump& state)
{
    Character* me = run.hero();
    if (run.frame() == state.releaseAt) run.key("jump", false);
    bool heldUp = me->groundCounter >= 1 && state.holding && std::fabs(me->speedX) < 0.5f;
    state.heldUpFor = heldUp ? state.heldUpFor + 1 : 0;
    bool sliding = me->wallContact != Side::NONE && me->speedY < 0;
    int& releaseJumpAt = state.releaseAt;
    if (releaseJumpAt >= run.frame() - 4 || !(state.heldUpFor >= 20 || sliding)) return false;
    run.key("jump", true);
    releaseJumpAt = run.frame() + 3;
    return true;
}

// Plays on from the run's present frame, applying commands at their frames, until the end, a
// death, no progress for stallFrames, or the horizon. After policyFrom the hero also jumps by
// itself whenever it is held up by a wall or slides down a sticky one (what any player does),
// and those jumps are written to jumps when it is given.
Outcome playOn(Run& run, const std::vector<ScriptCommand>& commands, const Route& route, size_t passed, int horizon,
               int stallFrames, int policyFrom, std::vector<int>* jumps = nullptr, bool holding = false)
{
    Outcome o;
    size_t next = 0;
    OwnJump own;
    own.holding = holding;
    while (next < commands.size() && commands[next].frame < run.frame()) ++next;
    while (run.running() && run.frame() < horizon) {
        while (next < commands.size() && commands[next].frame <= run.frame()) {
            const ScriptCommand& c = commands[next++];
            run.key(c.key, c.kind == ScriptCommand::Kind::PRESS);
            if (c.key != "jump") own.holding = c.kind == ScriptCommand::Kind::PRESS;
        }
        if (run.frame() >= policyFrom && ownJump(run, own) && jumps) jumps->push_back(run.frame());
        run.step();
        if (run.finished()) break;
        if (!run.running()) { o.died = true; break; }
        Character* h = run.hero();
        if (h->dead) { o.died = true; break; }
        double at = route.along(h->getPosition(), passed);
        if (at > o.best + 2) { o.best = at; o.bestFrame = run.frame(); }
        if (run.frame() - o.bestFrame > stallFrames) break;
    }
    o.finished = run.finished();
    o.endFrame = run.frame();
    return o;
}

struct Search {
    std::string level;
    std::vector<ScriptCommand> prefix;
    int from = 0;
    Route route;
    int frames = 12000;
    int patience = 150; // frames without getting on that count as stuck (waiting for a lift takes more)
    std::vector<Action> actions;
    std::vector<Action> banned; // tried and led nowhere

    std::vector<ScriptCommand> script() const
    {
        std::vector<ScriptCommand> all = prefix;
        for (const ScriptCommand& c : toCommands(actions)) all.push_back(c);
        std::stable_sort(all.begin(), all.end(), [](const ScriptCommand& a, const ScriptCommand& b) { return a.frame < b.frame; });
        return all;
    }

    int policyFrom() const { return actions.back().frame + actions.back().jump + 1; }

    Outcome evaluate(std::vector<int>* jumps = nullptr) const
    {
        Run run(level, prefix, frames);
        if (!run.ok()) return {};
        size_t passed = 0;
        // The prefix plays as it is: its own deaths and stops do not count.
        std::vector<ScriptCommand> mine = toCommands(actions);
        while (run.running() && run.frame() < from) run.step();
        return playOn(run, mine, route, passed, frames, patience, policyFrom(), jumps);
    }

    // The hero's own jumps up to frame before become actions of the script.
    void keepJumps(const std::vector<int>& jumps, int before)
    {
        Hold hold = actions.back().hold;
        for (int f : jumps)
            if (f < before && f > actions.back().frame + actions.back().jump) actions.push_back({f, hold, 3});
    }

    // Tries every candidate action in [first, last) from one pass over the session, forking a copy at
    // each start frame. Answers the best candidate and its outcome.
    std::pair<Action, Outcome> bestAction(int first, int last, int horizon) const
    {
        std::vector<Action> tries;
        for (int f = first; f < last; f += 2)
            for (Hold hold : {Hold::RIGHT, Hold::NONE, Hold::LEFT})
                for (int jump : {0, 3}) {
                    Action a{f, hold, jump};
                    if (std::find_if(banned.begin(), banned.end(), [&](const Action& b) {
                            return b.frame == a.frame && b.hold == a.hold && b.jump == a.jump;
                        }) == banned.end())
                        tries.push_back(a);
                }
        Run run(level, prefix, frames);
        std::vector<ScriptCommand> mine = toCommands(actions);
        size_t passed = 0;
        size_t next = 0;
        std::pair<Action, Outcome> best{{}, {}};
        best.second.best = -1e18;
        std::vector<std::pair<pid_t, int>> live; // child, pipe
        std::vector<Action> liveActions;
        auto reap = [&](size_t keep) {
            while (live.size() > keep) {
                Outcome o;
                if (read(live.front().second, &o, sizeof o) == sizeof o && o.score() > best.second.score())
                    best = {liveActions.front(), o};
                close(live.front().second);
                waitpid(live.front().first, nullptr, 0);
                live.erase(live.begin());
                liveActions.erase(liveActions.begin());
            }
        };
        size_t t = 0;
        OwnJump own;
        while (t < tries.size() && run.running()) {
            while (next < mine.size() && mine[next].frame <= run.frame()) {
                const ScriptCommand& c = mine[next++];
                run.key(c.key, c.kind == ScriptCommand::Kind::PRESS);
                if (c.key != "jump") own.holding = c.kind == ScriptCommand::Kind::PRESS;
            }
            if (run.frame() >= from) route.along(run.hero()->getPosition(), passed);
            if (run.frame() >= policyFrom()) ownJump(run, own);
            while (t < tries.size() && tries[t].frame == run.frame()) {
                int fds[2];
                if (pipe(fds) != 0) std::exit(3);
                pid_t child = fork();
                if (child == 0) {
                    close(fds[0]);
                    std::vector<ScriptCommand> rest(mine.begin() + static_cast<long>(next), mine.end());
                    for (const ScriptCommand& c : toCommands({tries[t]}, actions.back().hold)) rest.push_back(c);
                    std::stable_sort(rest.begin(), rest.end(), [](const ScriptCommand& a, const ScriptCommand& b) { return a.frame < b.frame; });
                    Outcome o = playOn(run, rest, route, passed, horizon, patience, tries[t].frame + tries[t].jump + 1, nullptr, own.holding);
                    if (write(fds[1], &o, sizeof o) != sizeof o) _exit(1);
                    _exit(0);
                }
                close(fds[1]);
                live.push_back({child, fds[0]});
                liveActions.push_back(tries[t]);
                ++t;
                reap(kWorkers - 1);
            }
            if (t < tries.size() && tries[t].frame < run.frame()) { ++t; continue; }
            run.step();
        }
        reap(0);
        return best;
    }
};

std::string holdName(Hold h) { return h == Hold::LEFT ? "left" : h == Hold::RIGHT ? "right" : "none"; }

void write(const std::vector<ScriptCommand>& script, const std::string& out)
{
    std::string text = "# found by replay_search\n";
    for (const ScriptCommand& c : script) {
        const char* verb = c.kind == ScriptCommand::Kind::PRESS ? "press" : "release";
        text += std::to_string(c.frame) + " " + verb + " " + c.key + "\n";
    }
    if (out.empty()) std::fputs(text.c_str(), stdout);
    else std::ofstream(out) << text;
}

} // namespace

int main(int argc, char** argv)
{
    engine::setLogQuiet(true);
    Search s;
    std::string out, prefixPath, routeText;
    bool fromGiven = false;
    bool show = false;
    Hold firstHold = Hold::RIGHT;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i], v = argv[i + 1];
        if (a == "--level") s.level = v;
        else if (a == "--prefix") prefixPath = v;
        else if (a == "--from") { s.from = std::atoi(v.c_str()); fromGiven = true; }
        else if (a == "--route") routeText = v;
        else if (a == "--frames") s.frames = std::atoi(v.c_str());
        else if (a == "--patience") s.patience = std::atoi(v.c_str());
        else if (a == "--hold") firstHold = v == "left" ? Hold::LEFT : v == "none" ? Hold::NONE : Hold::RIGHT;
        else if (a == "--out") out = v;
        else if (a == "--show") { prefixPath = v; show = true; }
        else { std::fprintf(stderr, "replay_search: unknown option %s\n", a.c_str()); return 2; }
    }
    if (s.level.empty()) { std::fprintf(stderr, "replay_search: --level is needed\n"); return 2; }
    if (!prefixPath.empty()) {
        std::ifstream in(prefixPath);
        std::string text((std::istreambuf_iterator<char>(in)), {}), error;
        if (!parseInputScript(text, s.prefix, error)) { std::fprintf(stderr, "%s: %s\n", prefixPath.c_str(), error.c_str()); return 2; }
        if (show) fromGiven = true, s.from = 1 << 30;
        if (!fromGiven) s.from = s.prefix.empty() ? 0 : s.prefix.back().frame + 1;
        std::erase_if(s.prefix, [&](const ScriptCommand& c) { return c.frame >= s.from; });
    }
    std::istringstream cells(routeText);
    for (std::string cell; cells >> cell;) {
        int x = 0, y = 0;
        if (std::sscanf(cell.c_str(), "%d,%d", &x, &y) == 2) s.route.points.push_back(engine::Vec2(x * kTile + 1.f, y * kTile + 1.f));
    }
    if (show) {
        // The prefix alone, as a table of where the hero is: for finding out why a search is stuck.
        Run run(s.level, s.prefix, s.frames);
        while (run.running()) {
            Character* h = run.hero();
            if (run.frame() % 10 == 0 || h->dead)
                std::printf("%5d  cell %6.2f %6.2f  v %5.1f %5.1f  ground %d wall %d  coins %d lives %d%s\n", run.frame(),
                            h->getPositionX() / kTile, h->getPositionY() / kTile, h->speedX, h->speedY, h->groundCounter,
                            static_cast<int>(h->wallContact), run.session()->coins.getValue(), run.session()->lives.getValue(), h->dead ? "  dead" : "");
            run.step();
        }
        std::printf("end at %d: %s\n", run.frame(), run.finished() ? "finished" : "not finished");
        return 0;
    }
    s.actions.push_back({s.from, firstHold, 0});
    std::vector<int> jumps;
    Outcome now = s.evaluate(&jumps);
    int rounds = 0;
    while (!now.finished && rounds++ < 300) {
        // A stop is decided before the hero stands still, or later while it waits (for a lift, say):
        // look from a little before its last step forward to the end of the wait.
        int last = now.endFrame;
        int lastStep = now.died ? now.endFrame : now.bestFrame;
        s.keepJumps(jumps, lastStep - 100);
        int first = std::max(s.policyFrom(), lastStep - 100);
        if (first >= last) first = last - 1;
        auto [action, result] = s.bestAction(first, last + 1, last + s.patience + 210);
        std::fprintf(stderr, "at %d: %s jump %d at %d -> %s %.0f by %d\n", last, holdName(action.hold).c_str(), action.jump,
                     action.frame, result.finished ? "finished" : result.died ? "died" : "stalled", result.best, result.endFrame);
        s.keepJumps(jumps, action.frame);
        s.actions.push_back(action);
        jumps.clear();
        Outcome next = s.evaluate(&jumps);
        if (!next.finished && next.best <= now.best + 1 && s.actions.size() > 2) {
            // No way on from here: forget this action and the one before, and look again from further back.
            s.banned.push_back(s.actions.back());
            s.actions.pop_back();
            s.banned.push_back(s.actions.back());
            s.actions.pop_back();
            jumps.clear();
            next = s.evaluate(&jumps);
        }
        now = next;
        // What there is so far, to look at while the search goes on.
        if (!out.empty()) write(s.script(), out);
    }
    s.keepJumps(jumps, s.frames);
    write(s.script(), out);
    std::fprintf(stderr, "%s at frame %d\n", now.finished ? "finished" : "not finished", now.endFrame);
    return now.finished ? 0 : 1;
}
