// The Debian packages cpack makes: one for players and one for the server, each declaring the
// libraries its executable links, and a game that runs from the unpacked package alone.
#include <gtest/gtest.h>

#include <memory>

#include "child_process.h"
#include "install_test_support.h"

namespace {

using namespace install_test;

// Has to be a configured build tree, because cpack reads its CPackConfig.cmake.
const fs::path kBuildDir = NORRIK_BUILD_DIR;

class DebianPackage : public ::testing::Test {
protected:
    // GoogleTest calls this once per suite, so cpack runs for DebianPackage and again for
    // DebianPackageOf, which inherits it. The tests of a suite share the result and must leave the
    // packages unchanged.
    static void SetUpTestSuite()
    {
        scratch_ = std::make_unique<ScratchFolder>();
        packages_ = scratch_->path() / "packages";
        // -B sends the packages to the scratch folder instead of the build tree.
        cpack_ = runChild({NORRIK_CPACK_COMMAND, "--config", (kBuildDir / "CPackConfig.cmake").string(), "-G", "DEB",
                           "-B", packages_.string()},
                          scratch_->path().string(), currentEnvironment({}, {}));
    }
    static void TearDownTestSuite() { scratch_.reset(); }

    // A failed ASSERT in SetUp keeps the test body from running, so a cpack failure is reported
    // with its own output and not as a missing package.
    void SetUp() override { ASSERT_EQ(cpack_.status, 0) << cpack_.output; }

    // With version 1.2.0 on amd64, "norrik" gives norrik_1.2.0_amd64.deb. NORRIK_VERSION must be a
    // string literal, since it is joined to its neighbours at compile time.
    static fs::path package(const std::string& name)
    {
        return packages_ / (name + "_" NORRIK_VERSION "_" + architecture() + ".deb");
    }

    static std::string architecture()
    {
        const auto run = runChild({DPKG_COMMAND, "--print-architecture"}, "/", currentEnvironment({}, {}));
        return run.output.substr(0, run.output.find('\n'));
    }

    // The value keeps the newline dpkg-deb prints after it, which is why callers compare with "\n"
    // at the end. EXPECT is used because ASSERT cannot stand in a function that returns a value.
    static std::string field(const fs::path& deb, const std::string& name)
    {
        const auto run = runChild({DPKG_DEB_COMMAND, "--field", deb.string(), name}, "/", currentEnvironment({}, {}));
        EXPECT_EQ(run.status, 0) << run.output;
        return run.output;
    }

    static std::unique_ptr<ScratchFolder> scratch_;
    static fs::path packages_;
    static ChildResult cpack_;
};

std::unique_ptr<ScratchFolder> DebianPackage::scratch_;
fs::path DebianPackage::packages_;
ChildResult DebianPackage::cpack_;

struct PackageCase {
    // Becomes the test's name suffix, so it may hold just letters, digits and underscores.
    const char* name;
    const char* package;
    const char* section;
    std::vector<std::string> dependencies;
};

class DebianPackageOf : public DebianPackage, public ::testing::WithParamInterface<PackageCase> {};

TEST_P(DebianPackageOf, IsNamedVersionedAndDeclaresTheLibrariesItLinks)
{
    const auto& c = GetParam();
    const fs::path deb = package(c.package);
    ASSERT_TRUE(fs::is_regular_file(deb)) << deb << "\n" << cpack_.output;
    EXPECT_EQ(field(deb, "Package"), std::string(c.package) + "\n");
    EXPECT_EQ(field(deb, "Version"), NORRIK_VERSION "\n");
    EXPECT_EQ(field(deb, "Section"), std::string(c.section) + "\n");
    const std::string depends = field(deb, "Depends");
    // The space ends the name and calls for a version relation after it: "libpq5 (>= 10)" matches,
    // "libpq5-dev (>= 10)" does not.
    for (const auto& library : c.dependencies)
        EXPECT_NE(depends.find(library + " "), std::string::npos) << library << " missing from " << depends;
}

INSTANTIATE_TEST_SUITE_P(
    Packages, DebianPackageOf,
    ::testing::Values(PackageCase{"Game", "norrik", "games", {"libsdl2-2.0-0", "libsdl2-ttf-2.0-0", "libcurl4"}},
                      PackageCase{"Server", "norrik-server", "net", {"libsqlite3-0", "libpq5", "libsodium23"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DebianPackage, TheUnpackedGameFindsItsAssetsAndStartsHeadless)
{
    const fs::path root = scratch_->path() / "root";
    // Extracting runs no maintainer scripts and installs no dependencies, so the libraries must
    // already be on the machine.
    const auto unpack = runChild({DPKG_DEB_COMMAND, "--extract", package("norrik").string(), root.string()}, "/",
                                 currentEnvironment({}, {}));
    ASSERT_EQ(unpack.status, 0) << unpack.output;
    EXPECT_TRUE(fs::is_regular_file(root / "usr/share/applications" / (NORRIK_APP_ID ".desktop")));
    const auto run = runHeadless(root / "usr/bin/norrik", scratch_->path(), "unpacked");
    ASSERT_EQ(run.result.status, 0) << run.result.output;
    // The picture shows that the game got as far as drawing, which exit status 0 alone would not.
    EXPECT_EQ(pngSize(run.screenshot), std::make_pair(960u, 640u)) << run.result.output;
}

}  // namespace
