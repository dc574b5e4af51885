#pragma once
// The web API on the HTTP listener: every "/varn/" path answers GET and POST through the same
// handlers the socket tunnel calls.
#include "account/database_pool.h"
#include "facebook/token_verifier.h"
#include "game/client_release.h"
#include "game/game_store.h"
#include "game/varn_api.h"
#include "http/http_exchange.h"
#include "http/http_server.h"
#include "socket/address_rate_limit.h"

namespace server {

// The request as the handlers see it: the raw query, the body, the bearer ticket if any.
VarnRequest varnRequestOf(const HttpRequest& request);

// Everything passed in must outlive the listener. facebookLogins caps get_user_by_fb per
// address: each call costs a Graph round trip and may mint a ticket.
void mountVarnApi(HttpServer& http, DatabasePool& connections, FacebookTokenVerifier& verifier,
                  const ClientRelease& release, Clock clock, AddressRateLimit& facebookLogins);

}  // namespace server
