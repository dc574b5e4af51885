#pragma once
// What the metrics port serves: "/metrics" (the registry in the Prometheus text format, with
// this process's resident memory), "/healthz" (the process answers) and "/readyz" (it can
// reach its storage too, so a balancer sends players only where their saves can go).
#include "account/database_pool.h"
#include "app/metrics.h"
#include "http/http_server.h"

namespace server {

// metrics and storage must outlive the listener.
void mountOperatorEndpoints(HttpServer& http, Metrics& metrics, DatabasePool& storage);

} // namespace server
