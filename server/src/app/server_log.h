#pragma once
// The server's log: one line per event on standard error, so that standard output keeps only
// the listening lines that scripts and tests read. Callers pass paths, statuses and sizes;
// never a token, ticket, password, Facebook id or setting value. Control characters in the
// line are escaped (app/log_text.h), so no field can end it or forge another.
namespace server {

void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace server
