/*
 * Parses a JSON text once, in the constructor, and then hands out members of its top-level object
 * as strings.
 */
#include "services/korvex_json.h"

#include <rapidjson/error/en.h>

#include "engine/log.h"

namespace Korvex {

JSONObject::JSONObject(const char* text)
{
    // A null pointer is parsed as empty text, which RapidJSON reports as an error.
    document_.Parse(text ? text : "");
    parseFailed_ = document_.HasParseError();
    if (!parseFailed_) return;
    engine::log("GetErrorOffset() = %ld", static_cast<long>(document_.GetErrorOffset()));
    engine::log("reader.GetParseError() = %s", rapidjson::GetParseError_En(document_.GetParseError()));
}

std::string JSONObject::getField(const char* name) const
{
    if (parseFailed_ || !document_.IsObject()) return {};
    auto member = document_.FindMember(name);
    if (member == document_.MemberEnd()) return {};
    const rapidjson::Value& value = member->value;
    if (value.IsString()) return std::string(value.GetString(), value.GetStringLength());
    if (value.IsBool()) return value.GetBool() ? "true" : "false";
    // Numbers, null, arrays and nested objects come back empty, just like a missing member.
    return {};
}

} // namespace Korvex
