/*
 * Puts the web API on the HTTP listener: one handler, mounted on every path VarnApi lists,
 * converts the request, runs it through a VarnApi on a leased connection and sends back its status
 * and body. Method and login rate are checked first, so refused requests take no connection from
 * the pool.
 */
#include "game/varn_http.h"

#include "app/server_log.h"
#include "socket/game_services.h"

namespace server {

VarnRequest varnRequestOf(const HttpRequest& request)
{
    VarnRequest varn;
    varn.method = request.method;
    varn.path = request.path;
    varn.query = request.query;
    varn.body = request.body;
    static const std::string bearer = "Bearer ";
    const std::string authorization = request.header("Authorization");
    // "Bearer abc" gives the ticket "abc". With any other start the ticket stays empty, and as
    // sessionUser is never set here, caller() then finds nobody.
    if (authorization.compare(0, bearer.size(), bearer) == 0) varn.bearerTicket = authorization.substr(bearer.size());
    return varn;
}

void mountVarnApi(HttpServer& http, DatabasePool& connections, FacebookTokenVerifier& verifier,
                  const ClientRelease& release, Clock clock, AddressRateLimit& facebookLogins)
{
    // The clock is captured by value because the parameter ends when this function returns; the
    // rest are references to objects the caller keeps alive.
    const auto handler = [&connections, &verifier, &release, clock, &facebookLogins](const HttpRequest& request) {
        if (request.method != "GET" && request.method != "POST") {
            HttpAnswer refused = HttpAnswer::text(405, "error=method");
            refused.headers.emplace_back("Allow", "GET, POST");
            return refused;
        }
        if (request.path == kFacebookLoginPath) {
            const auto wait = facebookLogins.retryAfter(request.peer, AddressRateLimit::Clock::now());
            if (wait.count() > 0) {
                HttpAnswer refused = HttpAnswer::text(429, "error=too_many_requests");
                refused.headers.emplace_back("Retry-After", std::to_string(wait.count()));
                return refused;
            }
        }
        std::string error;
        std::optional<DatabasePool::Lease> database = connections.lease(error);
        if (!database) {
            logLine("http: no database connection: %s", error.c_str());
            return HttpAnswer::text(503, "error=storage");
        }
        // Declared after the lease, so it is destroyed before the connection goes back to the
        // pool.
        VarnApi api(**database, verifier, release, clock);
        const VarnAnswer answer = api.answer(varnRequestOf(request));
        return HttpAnswer::text(answer.status, answer.body);
    };
    for (const char* const* path = VarnApi::paths(); *path; ++path) http.route(*path, handler);
}

}  // namespace server
