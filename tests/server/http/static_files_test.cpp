// The browser game's files on the http port: types, isolation headers, gzip, revalidation,
// and nothing from outside the folder.
#include "http/static_files.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "../account/temporary_folder.h"
#include "../support/http_test_client.h"
#include "../support/loopback_http_server.h"

namespace server::test {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& file, const std::string& bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string gunzip(const std::string& packed)
{
    z_stream stream{};
    inflateInit2(&stream, 15 + 16);
    std::string out(1 << 20, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = uInt(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    inflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return out;
}

class StaticFilesTest : public ::testing::Test {
protected:
    StaticFilesTest()
    {
        write(folder_.path() / "web" / "norrik.html", "<!doctype html><title>Norrik</title>");
        write(folder_.path() / "web" / "norrik.js", std::string(4096, 'j'));
        write(folder_.path() / "web" / "norrik.wasm", std::string("\0asm", 4) + std::string(4096, 'w'));
        write(folder_.path() / "web" / "norrik.data", "assets");
        write(folder_.path() / "web" / "norrik.data.gz", "pre-packed");
        write(folder_.path() / "web" / ".secret", "hidden");
        write(folder_.path() / "outside.txt", "outside");
        fs::create_symlink(folder_.path() / "outside.txt", folder_.path() / "web" / "link.txt");
        std::string error;
        files_ = StaticFiles::open((folder_.path() / "web").string(), error);
        EXPECT_TRUE(files_) << error;
        running_ = std::make_unique<LoopbackHttpServer>([this](HttpServer& http) { files_->mount(http); });
    }

    int port() const { return running_->port(); }

    server::testing::TemporaryFolder folder_;
    std::unique_ptr<StaticFiles> files_;
    std::unique_ptr<LoopbackHttpServer> running_;
};

TEST_F(StaticFilesTest, EachFileComesWithItsTypeAndTheIsolationHeaders)
{
    const struct {
        const char* path;
        const char* type;
    } cases[] = {
        {"/", "text/html; charset=utf-8"},
        {"/norrik.html", "text/html; charset=utf-8"},
        {"/norrik.js", "text/javascript; charset=utf-8"},
        {"/norrik.wasm", "application/wasm"},
        {"/norrik.data", "application/octet-stream"},
    };
    HttpTestClient client(port());
    for (const auto& c : cases) {
        const auto answer = client.get(c.path);
        EXPECT_EQ(answer.status, 200) << c.path;
        EXPECT_EQ(answer.header("Content-Type"), c.type) << c.path;
        EXPECT_EQ(answer.header("Cross-Origin-Opener-Policy"), "same-origin") << c.path;
        EXPECT_EQ(answer.header("Cross-Origin-Embedder-Policy"), "require-corp") << c.path;
        EXPECT_FALSE(answer.header("ETag").empty()) << c.path;
        EXPECT_TRUE(answer.header("Content-Encoding").empty()) << c.path;
    }
}

TEST_F(StaticFilesTest, GzipIsSentToBrowsersThatTakeItAndAPackedFileWins)
{
    HttpTestClient client(port());
    const Params gzip{{"Accept-Encoding", "br, gzip"}};
    const auto wasm = client.get("/norrik.wasm", {}, gzip);
    EXPECT_EQ(wasm.header("Content-Encoding"), "gzip");
    EXPECT_EQ(wasm.header("Content-Type"), "application/wasm");
    EXPECT_LT(wasm.body.size(), 1000u);
    EXPECT_EQ(gunzip(wasm.body), std::string("\0asm", 4) + std::string(4096, 'w'));
    const auto data = client.get("/norrik.data", {}, gzip);
    EXPECT_EQ(data.header("Content-Encoding"), "gzip");
    EXPECT_EQ(data.body, "pre-packed");
    EXPECT_EQ(data.header("Content-Type"), "application/octet-stream");
}

TEST_F(StaticFilesTest, AnUnchangedFileIsRevalidatedWithoutItsBytes)
{
    HttpTestClient client(port());
    const std::string tag = client.get("/norrik.js").header("ETag");
    const auto again = client.get("/norrik.js", {}, {{"If-None-Match", tag}});
    EXPECT_EQ(again.status, 304);
    EXPECT_TRUE(again.body.empty());
}

TEST_F(StaticFilesTest, NothingOutsideTheFolderNorHiddenIsServed)
{
    HttpTestClient client(port());
    for (const char* path : {"/../outside.txt", "/%2e%2e/outside.txt", "/.secret", "/link.txt", "/norrik.js%00.html",
                             "/%zz", "/missing.js", "/..%2Foutside.txt", "/sub/../../outside.txt"})
        EXPECT_EQ(client.get(path).status, 404) << path;
    EXPECT_EQ(client.post("/norrik.html", "x").status, 405);
}

TEST(StaticFilesOpen, AMissingFolderIsRefused)
{
    std::string error;
    EXPECT_FALSE(StaticFiles::open("/nonexistent/norrik-web", error));
    EXPECT_NE(error.find("--web-root"), std::string::npos);
}

} // namespace
} // namespace server::test
