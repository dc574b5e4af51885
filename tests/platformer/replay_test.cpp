// Whole levels played from their input scripts: each must finish, and play exactly as its digest
// says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/utilities.h"
#include "engine/io/file_utils.h"
#include "engine/log.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "platformer/headless_runner.h"
#include "platformer/level_session.h"
#include "platformer/map_data.h"
#include "trace_fingerprint.h"

namespace {

namespace fs = std::filesystem;

// Every tests/platformer/replays/<Level>.txt must play <Level> from its start to its exit.
std::vector<fs::path> replays()
{
    // The folder is found from this source file's own path, so the tests do not depend on the
    // working directory. Subfolders are not searched.
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(fs::path(__FILE__).parent_path() / "replays"))
        if (entry.path().extension() == ".txt") found.push_back(entry.path());
    return found;
}

// An end of RUNNING means that the driver has not reported any result yet.
struct Replay {
    HeadlessDriver::End end = HeadlessDriver::End::RUNNING;
    std::string trace;
};

// Looks at the session after every frame of a run.
using FrameWatch = std::function<void(const LevelSession&)>;

// Runs a level in a fresh scene with no window and returns how it ended and its whole trace. A
// negative startX keeps the level's own start. The watch is optional and is called between frames,
// after each step.
Replay play(const std::string& level, const std::string& scriptText, int frames, int startX = -1, int startY = -1,
            const FrameWatch& watch = {})
{
    Replay run;
    std::vector<ScriptCommand> script;
    std::string error;
    EXPECT_TRUE(parseInputScript(scriptText, script, error)) << error;
    auto& director = engine::Director::getInstance();
    // The director is shared by all tests, so it is reset before the run and again after it, and
    // no scene leaks from one replay into the next.
    director.reset();
    auto scene = engine::Scene::create();
    director.runWithScene(scene);
    auto root = engine::Node::create();
    root->setContentSize(director.getVisibleSize());
    scene->addChild(root);
    char* buffer = nullptr;
    size_t size = 0;
    // The trace is written into memory that grows as needed. The buffer and its size are only sure
    // to be current after a flush or a close.
    FILE* out = open_memstream(&buffer, &size);
    HeadlessOptions options;
    options.level = level;
    options.frames = frames;
    options.hasStartCell = startX >= 0;
    options.startX = startX;
    options.startY = startY;
    auto driver = engine::makeRef<HeadlessDriver>();
    // If starting fails the loop is skipped, and the driver's end state then tells why, as with an
    // unknown level.
    if (driver->initWith(root.get(), options, script, out)) {
        scene->addChild(driver);
        // The frame limit in the options ends this loop even when the hero gets stuck.
        while (driver->getEnd() == HeadlessDriver::End::RUNNING) {
            director.step();
            if (watch && driver->getSession()) watch(*driver->getSession());
        }
    }
    run.end = driver->getEnd();
    // Closing comes before copying because it brings buffer and size up to date. The buffer then
    // belongs to this function and is released with free.
    std::fclose(out);
    run.trace.assign(buffer, size);
    std::free(buffer);
    director.reset();
    return run;
}

// A replay's level is its file name up to the first dot: Map3.txt and Map3.retry.txt both play Map3.
std::string levelOf(const fs::path& replay)
{
    std::string name = replay.filename().string();
    return name.substr(0, name.find('.'));
}

bool isRetry(const fs::path& replay) { return replay.filename().string().ends_with(".retry.txt"); }

// The longest rounds take a good player two and a half minutes; the replays get well over three.
constexpr int kReplayFrameLimit = 60 * 200;

// A level can still be finished after a change of the rules moved the hero a point off the old
// path, so the digest of the whole trace is kept beside each replay (Map3.retry.txt has
// Map3.retry.hash): any drift fails until someone refreshes the digests on purpose.
constexpr const char* kRefreshVariable = "NORRIK_REFRESH_REPLAY_HASHES";
// Only quoted in failure messages, to tell the reader what to run; no test starts it.
constexpr const char* kRefreshCommand = "scripts/refresh-replay-hashes";

// Drops just the last extension, unlike levelOf, so a level's plain replay and its retry replay
// keep separate digests.
fs::path hashFileOf(const fs::path& replay) { return replay.parent_path() / (replay.stem().string() + ".hash"); }

bool refreshingHashes()
{
    // Only the exact value "1" turns refreshing on; an unset variable or other text leaves the
    // comparison in force.
    const char* value = std::getenv(kRefreshVariable);
    return value != nullptr && std::string(value) == "1";
}

struct StoredDigest {
    std::string hash;
    TraceFingerprint fingerprint;
};

// The whole trace's digest on the first line, its fingerprint on the lines after it.
StoredDigest storedDigest(const fs::path& file)
{
    std::ifstream in(file);
    StoredDigest stored;
    // Takes the first line with its line break, so what is left in the stream is just the
    // fingerprint.
    std::getline(in, stored.hash);
    std::stringstream rest;
    rest << in.rdbuf();
    // A fingerprint that cannot be read becomes an empty one. The hash alone decides whether the
    // replay has drifted; the fingerprint only helps to say where.
    if (!TraceFingerprint::parse(rest.str(), stored.fingerprint)) stored.fingerprint = {};
    return stored;
}

// Compares the stored fingerprint with one made from the new trace. An empty result means that the
// hashes differ in something the fingerprint does not record.
std::string driftReport(const StoredDigest& stored, const std::string& trace)
{
    const std::string where = stored.fingerprint.firstDifference(TraceFingerprint::ofTrace(trace));
    return where.empty() ? "somewhere the fingerprint does not see" : "first at " + where;
}

class EveryReplay : public ::testing::TestWithParam<fs::path> {};

TEST_P(EveryReplay, FinishesItsLevel)
{
    engine::setLogQuiet(true);
    auto text = engine::FileUtils::getInstance().getStringFromFile(GetParam().string(), engine::FileKind::Script);
    ASSERT_TRUE(text) << GetParam();
    Replay run = play(levelOf(GetParam()), *text, kReplayFrameLimit);
    engine::setLogQuiet(false);
    // Compares names and not enum values so that a failure prints a readable word, followed by the
    // last 2000 characters of the trace, where the run went wrong.
    EXPECT_STREQ(HeadlessDriver::endName(run.end), "finished")
        << run.trace.substr(run.trace.size() > 2000 ? run.trace.size() - 2000 : 0);
    EXPECT_NE(run.trace.find("\"event\":\"finished\""), std::string::npos);
    const std::string hash = Utilities::md5(run.trace);
    const fs::path hashFile = hashFileOf(GetParam());
    // Only a finished run may replace a digest. While refreshing, a run that failed falls through
    // to the usual checks, so a broken replay is not stored as the new standard.
    if (refreshingHashes() && run.end == HeadlessDriver::End::FINISHED) {
        // Hash first, then the fingerprint from the second line on: the layout storedDigest reads
        // back.
        std::ofstream(hashFile) << hash << "\n" << TraceFingerprint::ofTrace(run.trace).text();
    } else if (!fs::exists(hashFile)) {
        ADD_FAILURE() << "no trace digest " << hashFile.filename() << " beside the replay; " << kRefreshCommand
                      << " writes the digests of every replay";
    } else {
        const StoredDigest stored = storedDigest(hashFile);
        if (stored.hash != hash)
            ADD_FAILURE() << "the replay still plays, but not as it did, " << driftReport(stored, run.trace)
                          << ": if the rules changed on purpose, run " << kRefreshCommand;
    }
    if (!isRetry(GetParam())) return;
    // Dies after taking a save point with a life in hand, retries, and goes on from the save point.
    size_t saved = run.trace.find("\"event\":\"save_point\"");
    size_t died = run.trace.find("\"event\":\"death\"", saved == std::string::npos ? 0 : saved);
    size_t asked = run.trace.find("\"event\":\"retry_dialog\"", died == std::string::npos ? 0 : died);
    size_t restarted = run.trace.find("\"event\":\"restart\"", asked == std::string::npos ? 0 : asked);
    ASSERT_NE(saved, std::string::npos) << "no save point before the death";
    ASSERT_NE(died, std::string::npos) << "no death after the save point";
    ASSERT_NE(asked, std::string::npos) << "the death asked no retry: no life left";
    ASSERT_NE(restarted, std::string::npos) << "the retry did not restart";
    // The restart must come before the finish, so that it is the retried run that reaches the
    // exit.
    EXPECT_LT(restarted, run.trace.find("\"event\":\"finished\""));
}

TEST_P(EveryReplay, KeepsTheCameraInsideTheMap)
{
    engine::setLogQuiet(true);
    auto text = engine::FileUtils::getInstance().getStringFromFile(GetParam().string(), engine::FileKind::Script);
    ASSERT_TRUE(text) << GetParam();
    int outside = 0;
    std::string first;
    // Plays the replay a second time just for the watch; its end and trace are ignored, since the
    // test above covers them. The lambda can capture by reference because play returns only after
    // the last frame.
    play(levelOf(GetParam()), *text, kReplayFrameLimit, -1, -1, [&](const LevelSession& session) {
        const MapData* map = session.getMap();
        const engine::Rect view = session.getCameraRect();
        // Frames without a map or with an empty view are skipped, as there is nothing on the
        // screen to judge yet.
        if (!map || view.size.width <= 0) return;
        const float s = static_cast<float>(map->getSizeTile());
        // The map's size in points is the tile size times the number of cells, the same units as
        // the camera's rectangle.
        const float width = s * static_cast<float>(map->getCountX());
        const float height = s * static_cast<float>(map->getCountY());
        // A hundredth of a point of rounding is no void on the screen.
        constexpr float slack = 0.01f;
        const bool inside = view.getMinX() >= -slack && view.getMinY() >= -slack && view.getMaxX() <= width + slack &&
            view.getMaxY() <= height + slack;
        // Counts each bad frame but describes only the first. The increment sits behind the test
        // for inside, so good frames leave the count alone.
        if (!inside && outside++ == 0)
            first = "frame " + std::to_string(session.frameCounter.getValue()) + ": view " +
                std::to_string(view.getMinX()) + "," + std::to_string(view.getMinY()) + " to " +
                std::to_string(view.getMaxX()) + "," + std::to_string(view.getMaxY()) + " of a map " +
                std::to_string(width) + " x " + std::to_string(height);
    });
    engine::setLogQuiet(false);
    EXPECT_EQ(outside, 0) << "frames whose view shows past the map's edges, the first at " << first;
}

// The replay list is read when the tests are registered, so a new file needs no change here.
INSTANTIATE_TEST_SUITE_P(Replays, EveryReplay, ::testing::ValuesIn(replays()),
                         [](const ::testing::TestParamInfo<fs::path>& caseInfo) {
                             std::string name = caseInfo.param.stem().string();
                             // Test names may hold only letters, digits and underscores, so
                             // Map3.retry becomes Map3_retry.
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

TEST(Replays, EveryLevelSourceHasAReplay)
{
    // Three steps up from this file lead past platformer and tests to the project folder.
    const fs::path levels = fs::path(__FILE__).parent_path().parent_path().parent_path() / "levels";
    std::vector<std::string> missing;
    for (const auto& entry : fs::directory_iterator(levels)) {
        if (entry.path().extension() != ".tmx") continue;
        // Looks for the plain name only, so a retry replay alone does not count as proof that a
        // level can be finished.
        fs::path replay = fs::path(__FILE__).parent_path() / "replays" / (entry.path().stem().string() + ".txt");
        if (!fs::exists(replay)) missing.push_back(entry.path().stem().string());
    }
    // Names are collected first and reported together, so one run lists all the levels that lack a
    // replay.
    EXPECT_TRUE(missing.empty()) << "levels nobody has shown to be finishable: " << ::testing::PrintToString(missing);
}

TEST(Replays, EveryRoundDrawnAsTextHasARetryReplay)
{
    const fs::path layouts = fs::path(__FILE__).parent_path().parent_path().parent_path() / "levels" / "layouts";
    std::vector<std::string> missing;
    // Every entry here counts, whatever its extension, so a file put in this folder needs a retry
    // replay under the same stem.
    for (const auto& entry : fs::directory_iterator(layouts)) {
        fs::path retry = fs::path(__FILE__).parent_path() / "replays" / (entry.path().stem().string() + ".retry.txt");
        if (!fs::exists(retry)) missing.push_back(entry.path().stem().string());
    }
    EXPECT_TRUE(missing.empty()) << "rebuilt rounds nobody has shown to come back from a save point: "
                                 << ::testing::PrintToString(missing);
}

TEST(Replays, IdleHeroRunsIntoTheFrameLimitWithOneLinePerFrame)
{
    engine::setLogQuiet(true);
    // An empty script is valid and presses nothing, so only the limit of 30 frames can end the
    // run.
    Replay run = play("Main", "", 30);
    engine::setLogQuiet(false);
    EXPECT_EQ(run.end, HeadlessDriver::End::FRAME_LIMIT);
    size_t frames = 0;
    // Moves on by one character after each match to find the next. The closing line starts with
    // "end" and not "frame", so it is not counted among the 30.
    for (size_t at = run.trace.find("{\"frame\":"); at != std::string::npos; at = run.trace.find("{\"frame\":", at + 1)) ++frames;
    EXPECT_EQ(frames, 30u);
    EXPECT_NE(run.trace.find("{\"end\":\"frame_limit\",\"frame\":30}"), std::string::npos);
}

TEST(Replays, StartCellPutsTheHeroThereAndKeepsTheStartOutOfPlay)
{
    engine::setLogQuiet(true);
    // Two cells before the tutorial's exit: run, hop onto it, sink in.
    Replay run = play("Main", "0 press right\n20 press jump\n", 600, 83, 2);
    engine::setLogQuiet(false);
    EXPECT_EQ(run.end, HeadlessDriver::End::FINISHED);
    // Searching backwards from position 0 tests whether the trace starts with this text. Cell 83
    // times 40 points is 3320, and the hero stands 2 points in, which gives 3322.
    EXPECT_EQ(run.trace.rfind("{\"frame\":0,\"x\":3322.000", 0), 0u) << run.trace.substr(0, 200);
}

TEST(Replays, UnknownLevelReportsLoadFailure)
{
    engine::setLogQuiet(true);
    Replay run = play("NoSuchLevel", "", 30);
    engine::setLogQuiet(false);
    // The failure must show in the returned state and also in the trace, for readers who have only
    // the text.
    EXPECT_EQ(run.end, HeadlessDriver::End::LOAD_FAILED);
    EXPECT_NE(run.trace.find("load_failed"), std::string::npos);
}

// The command count matters only in rows that parse; rejected rows leave it at 0 and it is not
// checked.
struct ScriptCase {
    const char* text;
    bool ok;
    size_t commands;
};

TEST(InputScript, LinesAreCommandsCommentsOrBlank)
{
    // The rejected rows each break one rule: a frame that is not a number, an unknown key, an
    // unknown verb, a negative frame, and a touch without its y.
    const ScriptCase cases[] = {
        {"0 press right\n# a comment\n\n10 release right  # trailing\n", true, 2},
        {"5 touch down 1 100 80\n9 touch up 1 100 80\n", true, 2},
        {"20 press jump\n3 press left\n", true, 2},
        {"x press right\n", false, 0},
        {"4 press up\n", false, 0},
        {"4 hold right\n", false, 0},
        {"-1 press right\n", false, 0},
        {"4 touch down 1 100\n", false, 0},
    };
    for (const ScriptCase& c : cases) {
        // Output and error are new for each row, so nothing left from an earlier script can
        // satisfy a check. A rejected script must also say which line is wrong.
        std::vector<ScriptCommand> out;
        std::string error;
        EXPECT_EQ(parseInputScript(c.text, out, error), c.ok) << c.text;
        if (c.ok) EXPECT_EQ(out.size(), c.commands) << c.text;
        else EXPECT_NE(error.find("line "), std::string::npos) << c.text;
    }
    std::vector<ScriptCommand> sorted;
    std::string error;
    parseInputScript("20 press jump\n3 press left\n", sorted, error);
    // The script lists frame 20 before frame 3, so finding 3 in front shows that the parser sorts
    // the commands.
    EXPECT_EQ(sorted[0].frame, 3) << "commands run in frame order";
}

} // namespace
