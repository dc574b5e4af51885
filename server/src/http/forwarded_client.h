#pragma once
// The client behind a chain of proxies. Each proxy appends the address it heard from, so the
// list is read from the right: hops that are trusted proxies are skipped, and the first one
// that is not is the client. What an untrusted peer claims is never read.
#include <string>
#include <vector>

#include "app/trusted_proxies.h"

namespace server {

// forwardedFor: every X-Forwarded-For value in order; forwarded: every Forwarded value (which
// wins when present). Returns peer when it is not trusted or names nobody usable.
std::string forwardedClient(const std::string& peer, const std::vector<std::string>& forwardedFor,
                            const std::vector<std::string>& forwarded, const TrustedProxies& trusted);

} // namespace server
