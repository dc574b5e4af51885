/*
 * Copies curl's escaped text into a std::string; a failed escape gives an empty string.
 */
#include "net/url_escape.h"

#include <curl/curl.h>

std::string urlEscape(const std::string& value)
{
    char* escaped = curl_easy_escape(nullptr, value.data(), int(value.size()));
    if (escaped == nullptr) return {};
    std::string result(escaped);
    curl_free(escaped);
    return result;
}
