#pragma once
// The built browser game served from a folder on the http port, beside "/varn/" and "/game" so
// that all three share one origin. Every answer carries the cross-origin isolation headers the
// game's threads need (Cross-Origin-Opener-Policy and -Embedder-Policy), the right type for
// each file, gzip when the browser takes it (a ".gz" beside the file wins over compressing it
// here), and an ETag so an unchanged file costs a 304. Nothing outside the folder is served:
// no "..", no hidden files, no link leading out.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "http/http_exchange.h"

namespace server {

class HttpServer;

class StaticFiles {
public:
    // Nullopt with error when root is not a readable folder.
    static std::unique_ptr<StaticFiles> open(const std::string& root, std::string& error);

    HttpAnswer answer(const HttpRequest& request);
    // Every path no other route takes. The StaticFiles must outlive the server.
    void mount(HttpServer& http);

    static const char* typeOf(const std::filesystem::path& file);

private:
    explicit StaticFiles(std::filesystem::path root) : root_(std::move(root)) {}
    // The file a request path names inside the root, or nullopt.
    std::optional<std::filesystem::path> resolve(const std::string& path) const;
    // The gzip form of a file's bytes, made once per version of the file.
    std::shared_ptr<const std::string> compressed(const std::filesystem::path& file, const std::string& tag,
                                                  const std::string& bytes);

    std::filesystem::path root_;
    std::mutex mutex_;
    std::map<std::string, std::pair<std::string, std::shared_ptr<const std::string>>> gzipped_; // by file: tag, bytes
};

} // namespace server
