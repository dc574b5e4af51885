/*
 * Opens a link only if it passes the scheme test, through the installed function when there is one
 * and the engine's opener otherwise.
 */
#include "core/url_opener.h"

#include "engine/log.h"
#include "engine/platform/system.h"

namespace {

std::function<void(const std::string&)>& installed()
{
    static std::function<void(const std::string&)> opener;
    return opener;
}

bool isWebLink(const std::string& link)
{
    for (const char* scheme : {"https://", "http://"}) {
        const std::string prefix = scheme;
        // The strict size test refuses a bare scheme with nothing after it; the comparison is
        // case-sensitive.
        if (link.size() > prefix.size() && link.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
}

} // namespace

bool openWebLink(const std::string& link)
{
    if (!isWebLink(link)) {
        engine::log("Update link refused");
        return false;
    }
    if (installed()) installed()(link);
    else engine::openUrl(link);
    return true;
}

void setUrlOpener(std::function<void(const std::string&)> opener) { installed() = std::move(opener); }
