#include "services/account_json.h"

#include <rapidjson/error/en.h>

#include "engine/log.h"

namespace account {

JSONObject::JSONObject(const char* text)
{
    // Iterative: a hostile answer of a million "[" would overflow the stack of the recursive one.
    document_.Parse<rapidjson::kParseIterativeFlag>(text ? text : "");
    parseFailed_ = document_.HasParseError();
    if (!parseFailed_) return;
    engine::log("GetErrorOffset() = %ld", static_cast<long>(document_.GetErrorOffset()));
    engine::log("reader.GetParseError() = %s", rapidjson::GetParseError_En(document_.GetParseError()));
}

bool nestsNoDeeperThan(const std::string& text, int maxDepth)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

std::string JSONObject::getField(const char* name) const
{
    if (parseFailed_ || !document_.IsObject()) return {};
    auto member = document_.FindMember(name);
    if (member == document_.MemberEnd()) return {};
    const rapidjson::Value& value = member->value;
    if (value.IsString()) return std::string(value.GetString(), value.GetStringLength());
    if (value.IsBool()) return value.GetBool() ? "true" : "false";
    return {};
}

} // namespace account
