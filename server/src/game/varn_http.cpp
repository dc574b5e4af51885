/*
 * Carries the game API over plain HTTP. Each request becomes a VarnRequest and is answered by a
 * VarnApi built for that one call on a leased database connection; the answer's status and body
 * are then copied into the response. Facebook logins must pass a per-address cap first.
 */
#include "game/varn_http.h"

#include "app/server_log.h"
#include "socket/game_services.h"

namespace server {

VarnRequest varnRequestOf(const httplib::Request& request) {
    VarnRequest varn;
    varn.method = request.method;
    varn.path = request.path;
    // request.path is already decoded and holds no query, so the raw text is cut from target:
    // "/varn/a.php?n=x%26y" gives "n=x%26y", with its escapes intact for the handlers.
    const auto question = request.target.find('?');
    if (question != std::string::npos) varn.query = request.target.substr(question + 1);
    varn.body = request.body;
    static const std::string bearer = "Bearer ";
    const std::string authorization = request.get_header_value("Authorization");
    // An absent header reads as an empty string, fails the compare and leaves bearerTicket empty.
    if (authorization.compare(0, bearer.size(), bearer) == 0) varn.bearerTicket = authorization.substr(bearer.size());
    return varn;
}

void mountVarnApi(httplib::Server& http, DatabasePool& connections, FacebookTokenVerifier& verifier,
                  const ClientRelease& release, Clock clock, AddressRateLimit& facebookLogins) {
    const auto handler = [&connections, &verifier, &release, clock, &facebookLogins](const httplib::Request& request,
                                                                                      httplib::Response& response) {
        // Tested before a connection is leased, so a capped call takes nothing from the pool.
        if (request.path == kFacebookLoginPath) {
            const auto wait = facebookLogins.retryAfter(request.remote_addr, AddressRateLimit::Clock::now());
            if (wait.count() > 0) {
                response.status = 429;
                response.set_header("Retry-After", std::to_string(wait.count()));
                response.set_content("error=too_many_requests", "text/plain");
                return;
            }
        }
        std::string error;
        std::optional<DatabasePool::Lease> database = connections.lease(error);
        if (!database) {
            logLine("http: no database connection: %s", error.c_str());
            response.status = 503;
            response.set_content("error=storage", "text/plain");
            return;
        }
        VarnApi api(**database, verifier, release, clock);
        const VarnAnswer answer = api.answer(varnRequestOf(request));
        response.status = answer.status;
        response.set_content(answer.body, "text/plain");
    };
    // The list ends with a null pointer.
    for (const char* const* path = VarnApi::paths(); *path; ++path) {
        http.Get(*path, handler);
        http.Post(*path, handler);
    }
}

}  // namespace server
