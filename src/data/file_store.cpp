/*
 * Decides which names may become file paths, and writes files so that the target changes in one
 * step. writablePathFor turns an accepted name into a path; replaceAtomically writes a sibling
 * file through writeWhole and renames it over that path. Failures in writing and renaming go
 * through failedStep, which puts the cause into the caller's reason.
 */
#include "data/file_store.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "engine/io/file_utils.h"
#include "engine/log.h"

namespace base::file_store {
namespace {

// Two dots anywhere count, so "a..b" is refused as well as "../a".
bool hasParentStep(const std::string& name) { return name.find("..") != std::string::npos; }

bool hasSeparator(const std::string& name) { return name.find_first_of("/\\") != std::string::npos; }

// Keeps the trailing slash: "saves/a.dat" gives "saves/", while a bare "a.dat" gives ".".
std::string directoryOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// The rename itself lives in the directory entry; syncing the directory makes it survive a crash.
void syncDirectory(const std::string& directory)
{
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Keeps the first failure only: a later step failing after it says nothing new.
bool failedStep(const char* step, std::string* reason)
{
    // errno is read here, so call this straight after the failing step. The reason must start out
    // empty, or nothing is recorded.
    if (reason && reason->empty()) *reason = std::string(step) + ": " + std::strerror(errno);
    return false;
}

} // namespace

bool isPlainFileName(const std::string& name)
{
    return !name.empty() && !hasSeparator(name) && !hasParentStep(name);
}

bool isAssetName(const std::string& name)
{
    return !name.empty() && name.front() != '/' && name.find('\\') == std::string::npos && !hasParentStep(name);
}

std::optional<std::string> writablePathFor(const std::string& name, const char* caller)
{
    if (!isPlainFileName(name)) {
        engine::log("%s[%s] rejected: not a plain file name", caller, name.c_str());
        return std::nullopt;
    }
    return engine::FileUtils::getInstance().getWritablePath() + name;
}

std::string temporaryPathFor(const std::string& path) { return path + ".saving"; }

namespace {

bool writeWhole(const std::string& path, const unsigned char* bytes, size_t count, Durability durability,
                std::string* reason)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return failedStep("open", reason);
    // The first step that fails is the one worth telling; the later ones fail because of it.
    bool written = std::fwrite(bytes, 1, count, file) == count || failedStep("write", reason);
    // The step stands before "&& written" so that it runs even after an earlier failure; in the
    // other order a failed write would skip fclose and leak the file.
    written = (std::fflush(file) == 0 || failedStep("write", reason)) && written;
    // fsync covers only what the kernel already has, so it must follow fflush, which empties the
    // stdio buffer.
    if (durability == Durability::Synced)
        written = (::fsync(::fileno(file)) == 0 || failedStep("sync", reason)) && written;
    written = (std::fclose(file) == 0 || failedStep("close", reason)) && written;
    return written;
}

} // namespace

bool writeAndSync(const std::string& path, const unsigned char* bytes, size_t count, std::string* reason)
{
    return writeWhole(path, bytes, count, Durability::Synced, reason);
}

bool replaceAtomically(const std::string& path, const unsigned char* bytes, size_t count, std::string* reason,
                       Durability durability)
{
    std::string temporary = temporaryPathFor(path);
    bool replaced = writeWhole(temporary, bytes, count, durability, reason);
    // Renaming only after a complete write keeps a short file from replacing the good one.
    if (replaced && std::rename(temporary.c_str(), path.c_str()) != 0) replaced = failedStep("rename", reason);
    if (!replaced) {
        // The target is still untouched here; only the partial sibling goes.
        std::remove(temporary.c_str());
        return false;
    }
    if (durability == Durability::Synced) syncDirectory(directoryOf(path));
    return true;
}

} // namespace base::file_store
