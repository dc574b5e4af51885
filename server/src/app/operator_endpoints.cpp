/*
 * Registers three routes on the HTTP server and one gauge in the metrics registry. The handlers
 * keep references and do their work per request, so each scrape renders current figures and each
 * readiness check queries the storage anew.
 */
#include "app/operator_endpoints.h"

#include "app/server_log.h"

namespace server {

namespace {

constexpr const char* kPrometheusText = "text/plain; version=0.0.4; charset=utf-8";

// A lease alone is not enough: a query must succeed too. On a failed query, error takes the
// database's reason.
bool storageAnswers(DatabasePool& storage, std::string& error)
{
    const auto database = storage.lease(error);
    if (!database) return false;
    const SqlResult result = (*database)->query("SELECT 1");
    if (!result) error = result.error;
    return bool(result);
}

} // namespace

void mountOperatorEndpoints(HttpServer& http, Metrics& metrics, DatabasePool& storage)
{
    metrics.gaugeReadAtScrape("norrik_resident_memory_bytes", "Resident memory of the server process.",
                              residentMemoryBytes);
    http.route("/metrics",
               [&metrics](const HttpRequest&) { return HttpAnswer::text(200, metrics.render(), kPrometheusText); });
    // Leaves storage alone, so a database outage fails "/readyz" but not this.
    http.route("/healthz", [](const HttpRequest&) { return HttpAnswer::text(200, "ok\n"); });
    http.route("/readyz", [&storage](const HttpRequest&) {
        std::string error;
        if (storageAnswers(storage, error)) return HttpAnswer::text(200, "ready\n");
        // The reason goes to the log; a balancer only needs to know.
        logLine("metrics: storage unreachable: %s", error.c_str());
        return HttpAnswer::text(503, "storage unreachable\n");
    });
}

} // namespace server
