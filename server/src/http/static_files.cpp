/*
 * Answers GET and HEAD requests with files from one folder. A request path is decoded and resolved
 * to a real file under the root, and that file's size and time make the tag that can end the
 * request early with a 304. Otherwise the body is the ready ".gz" beside the file, a gzip form
 * made here and kept in memory, or the plain bytes, tried in that order. The kept forms are the
 * only state that changes after opening, and the mutex guards them. Each answer, refusals
 * included, leaves through withIsolation.
 */
#include "http/static_files.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "app/percent_decoding.h"
#include "http/http_server.h"

namespace server {

namespace {

namespace fs = std::filesystem;

// The browser game's largest file, the WebAssembly, is a few MiB; a file past this is no part of it.
constexpr std::uintmax_t kLargestFile = 256u * 1024 * 1024;
constexpr std::size_t kSmallestWorthCompressing = 1024;

// Types that shrink well as text or code. Images such as ".png" are packed already, so gzip would
// cost time and gain little. The comparison is exact, so ".HTML" does not count.
bool compressible(const fs::path& file)
{
    const std::string extension = file.extension().string();
    return extension == ".html" || extension == ".js" || extension == ".wasm" || extension == ".data" ||
        extension == ".css" || extension == ".json" || extension == ".svg" || extension == ".txt";
}

bool acceptsGzip(const HttpRequest& request)
{
    // Coding names are case-insensitive, so "GZIP" must match too. The lambda takes unsigned char
    // because tolower is undefined for negative values, which a plain char may hold.
    std::string accepted = request.header("Accept-Encoding");
    std::transform(accepted.begin(), accepted.end(), accepted.begin(), [](unsigned char c) { return std::tolower(c); });
    return accepted.find("gzip") != std::string::npos;
}

// Nullopt means the file could not be opened; an empty file gives an empty string instead, and
// callers tell the two apart.
std::optional<std::string> readFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Packs everything in one deflate call. An empty result can only mean failure, because even empty
// input yields a gzip header and trailer; compressed() relies on that.
std::string gzip(const std::string& bytes)
{
    z_stream stream{};
    // 15 + 16: a gzip wrapper rather than zlib's own.
    if (deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    // deflateBound gives the worst-case size for this stream, so one call with Z_FINISH has room
    // to reach Z_STREAM_END. The string is cut to the bytes really written afterwards.
    std::string out(deflateBound(&stream, uLong(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : std::string();
}

// Size and modification time: a new build of a file gets a new tag.
std::string tagOf(const fs::path& file, std::uintmax_t size)
{
    std::error_code failure;
    const auto modified = fs::last_write_time(file, failure).time_since_epoch().count();
    char tag[64];
    // Both numbers are in hex and the quotes belong to the tag, as an ETag needs them: a file of
    // 4096 bytes gets a tag that begins with "1000- and goes on with its time.
    std::snprintf(tag, sizeof tag, "\"%jx-%llx\"", size, static_cast<unsigned long long>(modified));
    return tag;
}

// Takes the answer by value and returns it, so a return statement can wrap whatever it built, a
// 304 or an error as well as a file.
HttpAnswer withIsolation(HttpAnswer answer)
{
    answer.headers.emplace_back("Cross-Origin-Opener-Policy", "same-origin");
    answer.headers.emplace_back("Cross-Origin-Embedder-Policy", "require-corp");
    answer.headers.emplace_back("Cross-Origin-Resource-Policy", "same-origin");
    answer.headers.emplace_back("X-Content-Type-Options", "nosniff");
    return answer;
}

// One answer for a path that resolves to nothing, a file too large and a file that cannot be read,
// so the client cannot tell which it was. unknownPath marks the path as one that names nothing
// served.
HttpAnswer notFound()
{
    HttpAnswer answer = HttpAnswer::text(404, "error=not_found");
    answer.unknownPath = true;
    return withIsolation(std::move(answer));
}

} // namespace

std::unique_ptr<StaticFiles> StaticFiles::open(const std::string& root, std::string& error)
{
    std::error_code failure;
    // The root is stored in canonical form, links resolved, because resolve() compares it part by
    // part with the canonical path of each file. A root kept as typed, through a link, would match
    // none of them.
    const fs::path canonical = fs::canonical(root, failure);
    if (failure || !fs::is_directory(canonical, failure)) {
        error = "--web-root is not a folder: " + root;
        return nullptr;
    }
    return std::unique_ptr<StaticFiles>(new StaticFiles(canonical));
}

const char* StaticFiles::typeOf(const fs::path& file)
{
    static const std::map<std::string, const char*> kTypes = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".data", "application/octet-stream"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".txt", "text/plain; charset=utf-8"},
    };
    // The lookup is case-sensitive, and an unknown extension is sent as plain bytes. With nosniff
    // set the browser does not guess a better type, so a new kind of file needs its own entry
    // here.
    const auto found = kTypes.find(file.extension().string());
    return found == kTypes.end() ? "application/octet-stream" : found->second;
}

std::optional<fs::path> StaticFiles::resolve(const std::string& path) const
{
    // A NUL would end the name early for the file system: no file is named so.
    const auto decoded = strictlyPercentDecoded(path);
    // The checks look at the decoded text, so an escaped dot, slash or NUL is judged like a typed
    // one. Backslashes are refused because some platforms take them for separators.
    if (!decoded || decoded->empty() || decoded->find('\0') != std::string::npos || decoded->front() != '/' ||
        decoded->find('\\') != std::string::npos)
        return std::nullopt;
    fs::path relative;
    std::size_t start = 1;
    // Splits at slashes and drops empty parts. "/js//app.js" gives "js" (1 to 3), an empty part at
    // 4, then "app.js" (5 to 11); start becomes 12, past the size of 11, and the loop ends. "/"
    // leaves relative empty, which means the root folder.
    while (start <= decoded->size()) {
        const std::size_t end = std::min(decoded->find('/', start), decoded->size());
        const std::string segment = decoded->substr(start, end - start);
        // No "..", no ".", no hidden files.
        if (!segment.empty() && segment.front() == '.') return std::nullopt;
        if (!segment.empty()) relative /= segment;
        start = end + 1;
    }
    std::error_code failure;
    fs::path file = root_ / relative;
    if (relative.empty() || fs::is_directory(file, failure)) {
        const fs::path folder = file;
        file = folder / "index.html";
        if (!fs::exists(file, failure)) file = folder / "norrik.html";
    }
    // A link inside the folder may not lead out of it.
    const fs::path canonical = fs::canonical(file, failure);
    // canonical fails for a missing file, so a folder with neither start page ends here as
    // nullopt.
    if (failure || !fs::is_regular_file(canonical, failure)) return std::nullopt;
    // Compares whole path parts, not characters: with the root /srv/web, a file in /srv/web2
    // differs at the second name and is refused. The form with four iterators also stops at the
    // end of a shorter path.
    const auto [rootEnd, unused] = std::mismatch(root_.begin(), root_.end(), canonical.begin(), canonical.end());
    if (rootEnd != root_.end()) return std::nullopt;
    return canonical;
}

std::shared_ptr<const std::string> StaticFiles::compressed(const fs::path& file, const std::string& tag,
                                                           const std::string& bytes)
{
    {
        // The lock covers only the lookup, not the compression, so a large file does not hold up
        // requests for others. Two threads may then pack the same file at once; the later one
        // replaces the entry with equal bytes.
        std::lock_guard lock(mutex_);
        const auto found = gzipped_.find(file.string());
        if (found != gzipped_.end() && found->second.first == tag) return found->second.second;
    }
    auto made = std::make_shared<const std::string>(gzip(bytes));
    if (made->empty()) return nullptr;
    std::lock_guard lock(mutex_);
    // One entry per file: a new tag overwrites the old form, so old builds do not pile up. An
    // answer still copying the old bytes keeps them alive through its shared_ptr.
    gzipped_[file.string()] = {tag, made};
    return made;
}

HttpAnswer StaticFiles::answer(const HttpRequest& request)
{
    if (request.method != "GET" && request.method != "HEAD") {
        HttpAnswer refused = HttpAnswer::text(405, "error=method");
        refused.headers.emplace_back("Allow", "GET, HEAD");
        return withIsolation(std::move(refused));
    }
    const auto file = resolve(request.path);
    std::error_code failure;
    const std::uintmax_t size = file ? fs::file_size(*file, failure) : 0;
    // The size is checked before anything is read, as the whole file is later held in memory.
    if (!file || failure || size > kLargestFile) return notFound();
    const std::string tag = tagOf(*file, size);

    HttpAnswer answer;
    answer.contentType = typeOf(*file);
    // Set before the tag is compared, so a 304 carries them too. "no-cache" lets the browser keep
    // the file but makes it ask each time, and Vary keeps caches from giving gzip bytes to a
    // client that did not ask for them.
    answer.headers.emplace_back("ETag", tag);
    answer.headers.emplace_back("Cache-Control", "no-cache");
    answer.headers.emplace_back("Vary", "Accept-Encoding");
    // Only an exact match counts; a header that lists several tags simply gets the full file.
    if (request.header("If-None-Match") == tag) {
        answer.status = 304;
        answer.contentType.clear();
        return withIsolation(std::move(answer));
    }
    const bool gzipWanted = acceptsGzip(request);
    if (gzipWanted) {
        fs::path packed = *file;
        // Appended to the whole name, so "app.js" looks for "app.js.gz". The content type was
        // taken from the plain file and stays right for the packed one.
        packed += ".gz";
        if (fs::is_regular_file(packed, failure)) {
            if (auto bytes = readFile(packed)) {
                answer.body = std::move(*bytes);
                answer.headers.emplace_back("Content-Encoding", "gzip");
                return withIsolation(std::move(answer));
            }
        }
    }
    auto bytes = readFile(*file);
    if (!bytes) return notFound();
    if (gzipWanted && compressible(*file) && bytes->size() >= kSmallestWorthCompressing) {
        // A null result means gzip failed, and the plain bytes below are sent instead.
        if (const auto packed = compressed(*file, tag, *bytes)) {
            answer.body = *packed;
            answer.headers.emplace_back("Content-Encoding", "gzip");
            return withIsolation(std::move(answer));
        }
    }
    answer.body = std::move(*bytes);
    return withIsolation(std::move(answer));
}

void StaticFiles::mount(HttpServer& http)
{
    http.route("/", [this](const HttpRequest& request) { return answer(request); });
}

} // namespace server
