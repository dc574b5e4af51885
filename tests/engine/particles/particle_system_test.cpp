// Particle systems: reading the particle files, their defaults and refusals, and emitting.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/particles/particle_system.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "../recording_renderer.h"

namespace {

using engine::BlendFactor;
using engine::ParticleDescription;
using engine::ParticleSystem;
using engine::Vec2;

// SetUp puts a generated image into the texture cache under this name and still() asks for the
// same name, so the systems find their texture by key. If the two differed, a system would take
// the soft-dot fallback and log a line.
constexpr const char* kTestPicture = "test/particle-square.png";

// Centre of each drawn particle quad, in world units.
std::vector<Vec2> drawnCentres(engine::Node* root)
{
    testing_support::RecordingRenderer renderer;
    // The identity takes the place of everything above root, so root's own position counts but
    // that of its ancestors does not. The centres are in world units only while nothing above root
    // moves it.
    root->visit(renderer, engine::AffineTransform::identity());
    std::vector<Vec2> centres;
    // Four consecutive vertices make one quad, and vertices i and i + 2 are opposite corners, so
    // their midpoint is the centre even of a rotated quad. Comparing i + 3 with the size handles
    // an empty list without a subtraction that could wrap below zero.
    for (const auto& draw : renderer.draws)
        for (size_t i = 0; i + 3 < draw.vertices.size(); i += 4)
            centres.push_back((draw.vertices[i].position + draw.vertices[i + 2].position) * 0.5f);
    return centres;
}

// Gives each test a running scene and a cached picture. A test usually starts from still(), adds
// the system to scene_, advances the Director with steps() and then checks counters or the quads a
// recording renderer received. A system has to be in the scene before steps() for its particles to
// be born.
class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::RgbaImage square;
        square.width = square.height = 4;
        // Four by four pixels of four channels make 64 bytes, and 255 in each gives opaque white.
        square.rgba.assign(4 * 4 * 4, 255);
        engine::TextureCache::getInstance().addImage(square, kTestPicture);
        scene_ = engine::Scene::create();
        // The Director and the texture cache are singletons that outlive the fixture, so each test
        // makes its own new scene the running one.
        engine::Director::getInstance().runWithScene(scene_);
    }
    // Particles that stay where they are born, one per step, for a long time.
    static ParticleDescription still()
    {
        ParticleDescription d;
        d.maxParticles = 100;
        // The expected counts rest on a step of 1/60 second: 60 a second is then one birth per
        // step, 50 particles after 50 steps.
        d.emissionRate = 60;
        // A hundred seconds are 6000 steps. The longest test that keeps this lifespan runs 240, so
        // no particle dies while it is being counted.
        d.lifespan = 100;
        d.startSize = 8;
        d.textureFileName = kTestPicture;
        return d;
    }

    static void steps(int n)
    {
        for (int i = 0; i < n; ++i) engine::Director::getInstance().step();
    }

    engine::RefPtr<engine::Scene> scene_;
};

// One row of the key table: the value element is stored as complete XML because the keys differ in
// type. read turns integers, flags and enums into float, so a single comparison serves all rows;
// the whole numbers used here are small enough to be exact.
struct KeyCase {
    const char* key;
    const char* element;
    std::function<float(const ParticleDescription&)> read;
    float expected;
};

TEST(ParticleDescriptionTest, ReadsEveryKeyOfAParticleFile)
{
    // To cover a new key, add a row here; the file text and the checks below are both built from
    // this table. The blend rows go through the GL mapping, so 774 has to arrive as DST_COLOR.
    const KeyCase cases[] = {
        {"maxParticles", "<integer>120</integer>", [](auto& d) { return float(d.maxParticles); }, 120},
        {"duration", "<real>-1</real>", [](auto& d) { return d.duration; }, -1},
        {"emissionRate", "<real>33.5</real>", [](auto& d) { return d.emissionRate; }, 33.5f},
        {"particleLifespan", "<real>4</real>", [](auto& d) { return d.lifespan; }, 4},
        {"particleLifespanVariance", "<real>1.5</real>", [](auto& d) { return d.lifespanVariance; }, 1.5f},
        {"angle", "<real>270</real>", [](auto& d) { return d.angle; }, 270},
        {"angleVariance", "<real>15</real>", [](auto& d) { return d.angleVariance; }, 15},
        {"speed", "<real>40</real>", [](auto& d) { return d.speed; }, 40},
        {"speedVariance", "<real>12</real>", [](auto& d) { return d.speedVariance; }, 12},
        {"gravityx", "<real>5</real>", [](auto& d) { return d.gravity.x; }, 5},
        {"gravityy", "<real>-10</real>", [](auto& d) { return d.gravity.y; }, -10},
        {"sourcePositionx", "<real>480</real>", [](auto& d) { return d.sourcePosition.x; }, 480},
        {"sourcePositionVariancex", "<real>480</real>", [](auto& d) { return d.sourcePositionVariance.x; }, 480},
        {"sourcePositionVariancey", "<real>20</real>", [](auto& d) { return d.sourcePositionVariance.y; }, 20},
        {"startParticleSize", "<real>12</real>", [](auto& d) { return d.startSize; }, 12},
        {"startParticleSizeVariance", "<real>4</real>", [](auto& d) { return d.startSizeVariance; }, 4},
        {"finishParticleSize", "<real>2</real>", [](auto& d) { return d.finishSize; }, 2},
        {"finishParticleSizeVariance", "<real>1</real>", [](auto& d) { return d.finishSizeVariance; }, 1},
        {"startColorRed", "<real>0.75</real>", [](auto& d) { return d.startColor.r; }, 0.75f},
        {"startColorAlpha", "<real>0.5</real>", [](auto& d) { return d.startColor.a; }, 0.5f},
        {"startColorVarianceGreen", "<real>0.1</real>", [](auto& d) { return d.startColorVariance.g; }, 0.1f},
        {"finishColorBlue", "<real>0.25</real>", [](auto& d) { return d.finishColor.b; }, 0.25f},
        {"finishColorAlpha", "<real>0</real>", [](auto& d) { return d.finishColor.a; }, 0},
        {"finishColorVarianceAlpha", "<real>0.2</real>", [](auto& d) { return d.finishColorVariance.a; }, 0.2f},
        {"rotationStart", "<real>10</real>", [](auto& d) { return d.rotationStart; }, 10},
        {"rotationEndVariance", "<real>90</real>", [](auto& d) { return d.rotationEndVariance; }, 90},
        {"radialAcceleration", "<real>-3</real>", [](auto& d) { return d.radialAcceleration; }, -3},
        {"tangentialAcceleration", "<real>7</real>", [](auto& d) { return d.tangentialAcceleration; }, 7},
        {"rotationIsDir", "<true/>", [](auto& d) { return d.rotationIsDirection ? 1.0f : 0.0f; }, 1},
        {"emitterType", "<integer>1</integer>", [](auto& d) { return float(int(d.emitterType)); }, 1},
        {"blendFuncSource", "<integer>1</integer>", [](auto& d) { return float(int(d.blend.src)); }, float(int(BlendFactor::ONE))},
        {"blendFuncDestination", "<integer>774</integer>", [](auto& d) { return float(int(d.blend.dst)); }, float(int(BlendFactor::DST_COLOR))},
    };
    // All keys share one dictionary, so a value that lands in the wrong field shows up in the row
    // that reads that field.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
    for (const auto& c : cases) xml += std::string("<key>") + c.key + "</key>" + c.element;
    xml += "<key>textureFileName</key><string>particle/snow.png</string></dict></plist>";

    auto description = engine::parseParticleDescription(xml);
    // An assertion rather than an expectation, because the loop below dereferences the result and
    // an empty one must end the test here.
    ASSERT_TRUE(description);
    for (const auto& c : cases) EXPECT_FLOAT_EQ(c.read(*description), c.expected) << c.key;
    EXPECT_EQ(description->textureFileName, "particle/snow.png");
}

TEST(ParticleDescriptionTest, FillsWhatTheFileLeavesOut)
{
    auto d = engine::parseParticleDescription(
        "<plist><dict><key>maxParticles</key><integer>50</integer>"
        "<key>particleLifespan</key><real>2</real></dict></plist>");
    ASSERT_TRUE(d);
    // Without its own rate a file emits its whole budget over one lifespan.
    EXPECT_FLOAT_EQ(d->emissionRate, 25);
    EXPECT_FLOAT_EQ(d->duration, ParticleSystem::DURATION_INFINITY);
    // A missing finish size is kept as the named marker, not replaced by a copy of the start size,
    // so code that reads finishSize has to know the marker.
    EXPECT_FLOAT_EQ(d->finishSize, ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    EXPECT_EQ(d->blend, engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_EQ(d->emitterType, ParticleDescription::EmitterType::GRAVITY);
}

// A count or GL constant beyond int reads as missing instead of converting out of range, which
// is undefined (the sanitizer build stops on it).
struct OutOfRangeCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores; hence NotANumber rather than the raw text.
    const char* name;
    const char* value;
};

class ParticleIntegerOutOfRangeTest : public ::testing::TestWithParam<OutOfRangeCase> {};

TEST_P(ParticleIntegerOutOfRangeTest, ReadsAsIfTheKeyWereMissing)
{
    const std::string value = GetParam().value;
    std::string xml = "<plist><dict>";
    // The same text goes under all four integer keys, so one parse covers the count, both blend
    // constants and the emitter type.
    for (const char* key : {"maxParticles", "blendFuncSource", "blendFuncDestination", "emitterType"})
        xml += std::string("<key>") + key + "</key><integer>" + value + "</integer>";
    xml += "</dict></plist>";
    auto d = engine::parseParticleDescription(xml);
    ASSERT_TRUE(d);
    // Falling back to 0 differs from the treatment of a count that fits an int but exceeds the
    // cap: that one makes the whole file be refused, as a later test checks.
    EXPECT_EQ(d->maxParticles, 0);
    EXPECT_EQ(d->blend, engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_EQ(d->emitterType, ParticleDescription::EmitterType::GRAVITY);
}

// The values lie above int, below it (-3000000000 is less than -2147483648), at infinity and at no
// number at all. The lambda names each instance after its case instead of a running index.
INSTANTIATE_TEST_SUITE_P(Values, ParticleIntegerOutOfRangeTest,
                         ::testing::Values(OutOfRangeCase{"Huge", "111111111111111111111111111111"},
                                           OutOfRangeCase{"HugeNegative", "-3000000000"},
                                           OutOfRangeCase{"Infinite", "inf"},
                                           OutOfRangeCase{"NotANumber", "nan"}),
                         [](const ::testing::TestParamInfo<OutOfRangeCase>& caseInfo) { return caseInfo.param.name; });

TEST(ParticleDescriptionTest, RefusesWhatIsNotAPropertyList)
{
    // The four texts fail in different ways: nothing at all, a list cut off before its closing
    // tags, markup with another root, and text without markup.
    for (const char* text : {"", "<plist><dict><key>a</key>", "<html></html>", "not xml at all"}) {
        // Declared inside the loop, so a message left by one text cannot satisfy the check for the
        // next.
        std::string error;
        EXPECT_FALSE(engine::parseParticleDescription(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

// A count is memory reserved up front: one far beyond any effect is refused instead of ending the
// game in an allocation failure, and a system asked for more in code holds no more than the cap.
TEST(ParticleDescriptionTest, ACountBeyondTheCapIsRefusedAndNeverReserved)
{
    // Takes long long so that the cap plus one is written out exactly, whatever the cap is.
    auto fileWith = [](long long count) {
        return "<plist><dict><key>maxParticles</key><integer>" + std::to_string(count) + "</integer></dict></plist>";
    };
    // The cap itself is still accepted; the refusal starts one above it.
    EXPECT_TRUE(engine::parseParticleDescription(fileWith(ParticleDescription::kMostParticles)));
    for (long long count : {ParticleDescription::kMostParticles + 1LL, 403333333LL}) {
        std::string error;
        EXPECT_FALSE(engine::parseParticleDescription(fileWith(count), &error)) << count;
        // The message has to name the key, so that whoever edits the particle file knows which
        // entry to change.
        EXPECT_NE(error.find("maxParticles"), std::string::npos) << error;
    }

    ParticleDescription d;
    // A description filled in code never passes the parser, so creation and setTotalParticles each
    // have to limit the count themselves. Here both requests end at exactly kMostParticles instead
    // of being refused.
    d.maxParticles = 403333333;
    auto system = ParticleSystem::createWithDescription(d);
    ASSERT_TRUE(system);
    EXPECT_EQ(system->getTotalParticles(), ParticleDescription::kMostParticles);
    system->setTotalParticles(2000000000);
    EXPECT_EQ(system->getTotalParticles(), ParticleDescription::kMostParticles);
}

TEST(ParticleDescriptionTest, MapsGlBlendConstants)
{
    const std::pair<int, BlendFactor> known[] = {{0, BlendFactor::ZERO},
                                                 {1, BlendFactor::ONE},
                                                 {770, BlendFactor::SRC_ALPHA},
                                                 {771, BlendFactor::ONE_MINUS_SRC_ALPHA},
                                                 {772, BlendFactor::DST_ALPHA},
                                                 {774, BlendFactor::DST_COLOR},
                                                 {775, BlendFactor::ONE_MINUS_DST_COLOR}};
    for (const auto& [gl, factor] : known) EXPECT_EQ(engine::blendFactorFromGl(gl), factor) << gl;
    // A constant outside the mapping gives an empty result, which differs from ZERO, the valid
    // answer for 0. The caller can therefore tell an unknown factor from a real one.
    EXPECT_FALSE(engine::blendFactorFromGl(2));
    EXPECT_FALSE(engine::blendFactorFromGl(0x8000));
}

TEST_F(ParticleSystemTest, MissingFileGivesNullAndOneLogLine)
{
    std::vector<std::string> lines;
    // The sink holds a reference to the local vector, so it has to be taken out before the vector
    // goes out of scope. Quiet mode does not stop the sink: the line is still counted below.
    engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    engine::setLogQuiet(true);
    auto system = ParticleSystem::create("particle/no-such-effect.plist");
    engine::setLogQuiet(false);
    engine::setLogSink(nullptr);
    EXPECT_EQ(system, nullptr);
    // The exact count guards against both silence and a message repeated at several levels, and
    // makes reading lines[0] valid.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("particle/no-such-effect.plist"), std::string::npos);
}

TEST_F(ParticleSystemTest, AMissingPictureFallsBackToSoftDotsWithOneLogLine)
{
    ParticleDescription d = still();
    d.textureFileName = "particle/no-such-picture.png";
    std::vector<std::string> lines;
    engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    engine::setLogQuiet(true);
    // Unlike a missing particle file, a missing picture does not cost the caller the system: it is
    // created with a generated texture.
    auto system = ParticleSystem::createWithDescription(d);
    engine::setLogQuiet(false);
    engine::setLogSink(nullptr);
    ASSERT_NE(system, nullptr);
    ASSERT_NE(system->getTexture(), nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("particle/no-such-picture.png"), std::string::npos);

    // The dot is round: opaque in the middle, clear in the corners.
    const auto& dot = system->getTexture()->getPixels();
    // Pixels are stored row by row, four bytes each with alpha last. In a picture 4 wide, pixel
    // (1, 2) has its alpha at (2 * 4 + 1) * 4 + 3 = 39.
    auto alphaAt = [&dot](int x, int y) { return dot.rgba[(size_t(y) * size_t(dot.width) + size_t(x)) * 4 + 3]; };
    // The bound lies below 255 because a picture of even width has no pixel exactly at its centre.
    EXPECT_GT(alphaAt(dot.width / 2, dot.height / 2), 200);
    EXPECT_EQ(alphaAt(0, 0), 0);
}

TEST_F(ParticleSystemTest, AnEmbeddedPictureIsDecodedFromTheFile)
{
    // A 1x1 opaque red PNG, gzip-compressed and base64-encoded as particle editors store it.
    const std::string plist =
        "<plist><dict><key>maxParticles</key><integer>1</integer>"
        "<key>textureFileName</key><string>test/embedded-red.png</string>"
        "<key>textureImageData</key><string>"
        "H4sIAAAAAAACA+sM8HPn5ZLiYmBg4PX0cAkC0owgzMEGJOVFj3SCJVwcQziuJ/84f+CDPAMrA+P/ojlB6UAJBk9XP5d1TglNAImMuJ9GAAAA"
        "</string></dict></plist>";
    auto description = engine::parseParticleDescription(plist);
    ASSERT_TRUE(description);
    std::vector<std::string> lines;
    engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    auto system = ParticleSystem::createWithDescription(*description);
    engine::setLogSink(nullptr);
    // The fallback for a missing picture logs a line, so an empty log shows that the embedded data
    // was used and not the file name beside it.
    EXPECT_TRUE(lines.empty());
    ASSERT_NE(system->getTexture(), nullptr);
    const auto& pixels = system->getTexture()->getPixels();
    ASSERT_EQ(pixels.width, 1);
    EXPECT_EQ(pixels.rgba, (std::vector<uint8_t>{255, 0, 0, 255}));
}

TEST_F(ParticleSystemTest, EmitsAtItsRateUpToItsTotalThroughTheScheduler)
{
    struct Case {
        float rate;
        int total;
        float duration;
        int steps;
        int expectedCount;
        // Active means still emitting, not having particles. The last case is inactive although
        // its 15 particles live on, and the one that reaches its total of 100 stays active.
        bool expectedActive;
    };
    // With 60 steps to a second, 30 a second gives 30 after 60 steps, and 33.5 gives 67 after 120,
    // which works only if fractions of a particle carry over between steps. 240 steps at 60 a
    // second would give 240 but stop at the total of 100; half a second at 30 gives 15.
    const Case cases[] = {
        {60, 100, -1, 1, 1, true},
        {30, 100, -1, 60, 30, true},
        {33.5f, 1000, -1, 120, 67, true},
        {60, 100, -1, 240, 100, true},
        {30, 100, 0.5f, 120, 15, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " steps " << c.steps);
        ParticleDescription d = still();
        d.emissionRate = c.rate;
        d.maxParticles = c.total;
        d.duration = c.duration;
        auto system = ParticleSystem::createWithDescription(d);
        scene_->addChild(system);
        steps(c.steps);
        EXPECT_EQ(system->getParticleCount(), c.expectedCount);
        EXPECT_EQ(system->isActive(), c.expectedActive);
        system->removeFromParent();
    }
}

TEST_F(ParticleSystemTest, TheSameSeedGivesTheSameParticles)
{
    ParticleDescription d = still();
    d.sourcePositionVariance = Vec2(200, 100);
    d.speed = 50;
    d.angleVariance = 180;
    d.startSizeVariance = 4;
    auto runWithSeed = [&](uint32_t seed) {
        // Drawing starts at this holder, so the centres come from this run's system alone.
        auto holder = engine::Node::create();
        auto system = ParticleSystem::createWithDescription(d);
        // The seed goes in before the first step, so no particle is born from an earlier random
        // state.
        system->setRandomSeed(seed);
        holder->addChild(system);
        scene_->addChild(holder);
        steps(30);
        auto centres = drawnCentres(holder);
        holder->removeFromParent();
        return centres;
    };
    auto first = runWithSeed(7);
    // Thirty steps give thirty births. Without this check two empty runs would count as equal.
    ASSERT_EQ(first.size(), 30u);
    // Exact float comparison is justified here, since equal seeds must lead through the same
    // calculations in the same order.
    EXPECT_EQ(runWithSeed(7), first);
    EXPECT_NE(runWithSeed(8), first);
}

TEST_F(ParticleSystemTest, PositionTypeDecidesWhatParticlesFollow)
{
    struct Case {
        ParticleSystem::PositionType type;
        Vec2 expectedAfterEmitterMove;
        Vec2 expectedAfterParentMove;
    };
    // Born at the emitter at (10, 20) inside a parent at (100, 0); then the emitter moves by
    // (50, 0) and afterwards the parent by (0, 30).
    const Case cases[] = {
        {ParticleSystem::PositionType::FREE, Vec2(110, 20), Vec2(110, 20)},
        {ParticleSystem::PositionType::RELATIVE, Vec2(110, 20), Vec2(110, 50)},
        {ParticleSystem::PositionType::GROUPED, Vec2(160, 20), Vec2(160, 50)},
    };
    // FREE particles keep their world position (110, 20). RELATIVE ones stay put in the parent's
    // space, so only its move shifts them, to (110, 50). GROUPED ones sit at the emitter: 100 + 60
    // gives x = 160, and the parent's move then gives y = 50.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        ParticleDescription d = still();
        d.maxParticles = 1;
        auto parent = engine::Node::create();
        parent->setPosition(100, 0);
        auto system = ParticleSystem::createWithDescription(d);
        system->setPositionType(c.type);
        system->setPosition(10, 20);
        parent->addChild(system);
        scene_->addChild(parent);
        // The only step comes before both moves. Whatever changes afterwards has to come from how
        // the particles are placed when drawn, not from an update.
        steps(1);

        system->setPosition(60, 20);
        auto centres = drawnCentres(parent);
        ASSERT_EQ(centres.size(), 1u);
        EXPECT_NEAR(centres[0].x, c.expectedAfterEmitterMove.x, 1e-3f);
        EXPECT_NEAR(centres[0].y, c.expectedAfterEmitterMove.y, 1e-3f);

        parent->setPosition(100, 30);
        centres = drawnCentres(scene_);
        ASSERT_EQ(centres.size(), 1u);
        EXPECT_NEAR(centres[0].x, c.expectedAfterParentMove.x, 1e-3f);
        EXPECT_NEAR(centres[0].y, c.expectedAfterParentMove.y, 1e-3f);
        parent->removeFromParent();
    }
}

TEST_F(ParticleSystemTest, DrawsAllParticlesInOneBatchWithTheirColour)
{
    ParticleDescription d = still();
    // Start and finish colours are equal, so particles of different ages all have to come out
    // exactly red.
    d.startColor = {1, 0, 0, 1};
    d.finishColor = {1, 0, 0, 1};
    d.blend = engine::BlendFunc::ADDITIVE;
    auto system = ParticleSystem::createWithDescription(d);
    scene_->addChild(system);
    steps(50);

    testing_support::RecordingRenderer renderer;
    scene_->visit(renderer, engine::AffineTransform::identity());
    ASSERT_EQ(renderer.draws.size(), 1u);
    const auto& draw = renderer.draws[0];
    // Fifty steps give 50 particles; four vertices each make 200, and two triangles of three
    // indices each make 300.
    EXPECT_EQ(draw.vertices.size(), 200u);
    EXPECT_EQ(draw.indices.size(), 300u);
    EXPECT_EQ(draw.blend, engine::BlendFunc::ADDITIVE);
    EXPECT_EQ(draw.texture, engine::TextureCache::getInstance().getTextureForKey(kTestPicture).get());
    for (const auto& v : draw.vertices) ASSERT_EQ(v.color, engine::Color4B(255, 0, 0, 255));
    // Quads are startSize wide.
    EXPECT_NEAR(draw.vertices[1].position.x - draw.vertices[0].position.x, 8, 1e-4f);
}

TEST_F(ParticleSystemTest, SizeColourAndMotionChangeOverALife)
{
    ParticleDescription d = still();
    d.maxParticles = 1;
    d.lifespan = 1;
    d.startSize = 20;
    d.finishSize = 4;
    d.startColor = {1, 1, 1, 1};
    d.finishColor = {1, 1, 1, 0};
    d.angle = 90;
    d.speed = 60;
    auto system = ParticleSystem::createWithDescription(d);
    scene_->addChild(system);
    steps(30);

    testing_support::RecordingRenderer renderer;
    scene_->visit(renderer, engine::AffineTransform::identity());
    ASSERT_EQ(renderer.draws.size(), 1u);
    const auto& v = renderer.draws[0].vertices;
    // Thirty steps are half of the one-second life: size is halfway from 20 to 4, so 12, alpha
    // halfway from 255 to 0, and at 60 units a second upwards the height is 30. One step of age
    // changes these by about 0.27, 4.25 and 1, which the tolerances allow for.
    EXPECT_NEAR(v[1].position.x - v[0].position.x, 12, 0.5f);
    EXPECT_NEAR(v[0].color.a, 128, 6);
    EXPECT_NEAR((v[0].position.y + v[2].position.y) * 0.5f, 30, 1.0f);

    // Stopped, the last particle dies at the end of its life and nothing more is born.
    system->stopSystem();
    // With the 30 steps before, this makes 61, one more than the 60 steps of the particle's life.
    steps(31);
    EXPECT_EQ(system->getParticleCount(), 0);
    EXPECT_FALSE(system->isActive());
    // Resetting also takes back the stop, so the next step gives birth again.
    system->resetSystem();
    steps(1);
    EXPECT_EQ(system->getParticleCount(), 1);
}

TEST_F(ParticleSystemTest, AutoRemoveTakesAFinishedSystemOutOfTheScene)
{
    for (bool autoRemove : {true, false}) {
        SCOPED_TRACE(autoRemove);
        ParticleDescription d = still();
        d.duration = 0.1f;
        d.lifespan = 0.2f;
        auto holder = engine::Node::create();
        scene_->addChild(holder);
        auto system = ParticleSystem::createWithDescription(d);
        system->setAutoRemoveOnFinish(autoRemove);
        holder->addChild(system.get());
        system.reset(); // the holder owns it now, as in the game
        steps(6);
        // After six steps, 0.1 seconds, emission is over but the oldest particle has lived only
        // half its 0.2 seconds. The system has to stay until its last particle is gone.
        EXPECT_EQ(holder->getChildrenCount(), 1u);
        // The last particle dies about 0.3 seconds in, at step 18, and this runs to step 36. A
        // removed system may be destroyed by then, so only the holder is asked.
        steps(30);
        EXPECT_EQ(holder->getChildrenCount(), autoRemove ? 0u : 1u);
        holder->removeFromParent();
    }
}

TEST_F(ParticleSystemTest, ShippedEffectsLoadWithTheirPictures)
{
    for (const char* file : {"particle/snow.plist", "particle/slip.plist", "particle/slow.plist"}) {
        SCOPED_TRACE(file);
        std::vector<std::string> lines;
        engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
        auto system = ParticleSystem::create(file);
        engine::setLogSink(nullptr);
        ASSERT_NE(system, nullptr);
        // The message is evaluated only when the check fails, which means there is a line, so
        // front() is never called on an empty vector.
        EXPECT_TRUE(lines.empty()) << lines.front();
        ASSERT_NE(system->getTexture(), nullptr);
        EXPECT_GT(system->getTotalParticles(), 0);
        EXPECT_GT(system->getEmissionRate(), 0);
        EXPECT_EQ(system->getDuration(), ParticleSystem::DURATION_INFINITY);
        // The product is zero as soon as either spread is zero, so an effect that emits from a
        // line or a point fails here.
        EXPECT_GT(system->getPosVar().x * system->getPosVar().y, 0);
    }
}

TEST_F(ParticleSystemTest, SnowSpreadsOverTheWholeScreen)
{
    auto snow = ParticleSystem::create("particle/snow.plist");
    ASSERT_NE(snow, nullptr);
    snow->setPositionType(ParticleSystem::PositionType::GROUPED);
    snow->setPosVar(Vec2(960, 640));
    scene_->addChild(snow);
    // Ten seconds of snowfall, so that flakes have had time to be born and spread.
    steps(600);
    auto centres = drawnCentres(scene_);
    ASSERT_GT(centres.size(), 50u);
    // Every quarter of the screen gets its share of flakes.
    int quarters[4] = {0, 0, 0, 0};
    // Flakes beyond the 960 x 640 screen are skipped. The index adds 1 for the right half and 2
    // for the upper half: (500, 100) counts in quarter 1 and (500, 400) in quarter 3.
    for (Vec2 c : centres)
        if (c.x >= 0 && c.x < 960 && c.y >= 0 && c.y < 640) ++quarters[(c.x >= 480) + 2 * (c.y >= 320)];
    for (int count : quarters) EXPECT_GT(count, 5);
}

} // namespace
