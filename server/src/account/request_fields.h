#pragma once
// The fields of an account request, read from its body: the game posts
// application/x-www-form-urlencoded forms; a JSON object of plain values is taken as well,
// for other clients. Fields in the URL are never read, so secrets stay out of address logs.
#include <map>
#include <optional>
#include <string>

namespace server {

using RequestFields = std::map<std::string, std::string>;

// Containers deeper than this end the parse at once, whatever the body's size.
inline constexpr int kDeepestJson = 8;

// Nullopt when the body is not a well-formed form (a bad escape) or JSON object. A field given
// twice keeps its first value.
std::optional<RequestFields> formFields(const std::string& body);
std::optional<RequestFields> jsonFields(const std::string& body);

// Chooses by content type; nullopt also for types that are neither.
std::optional<RequestFields> requestFields(const std::string& contentType, const std::string& body);

}  // namespace server
