#pragma once
// Percent-encoding of a value put into a query string or a form body, so that a name with '&',
// '=' or quotes in it stays one value on the server's side.
#include <string>

std::string urlEscape(const std::string& value);
