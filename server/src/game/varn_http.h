#pragma once
// The web API on an HTTP listener: every "/varn/" path answers GET and POST through the same
// handlers the socket tunnel calls.
#include <httplib.h>

#include "account/database_pool.h"
#include "facebook/token_verifier.h"
#include "game/client_release.h"
#include "game/game_store.h"
#include "game/varn_api.h"

namespace server {

// The request as the handlers see it: the raw query, the body, the bearer ticket if any.
VarnRequest varnRequestOf(const httplib::Request& request);

// Everything passed in must outlive the listener.
void mountVarnApi(httplib::Server& http, DatabasePool& connections, FacebookTokenVerifier& verifier,
                  const ClientRelease& release, Clock clock);

}  // namespace server
