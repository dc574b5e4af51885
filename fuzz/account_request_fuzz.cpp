// Feeds arbitrary bodies to the account service's reading of a request: a form or a JSON object
// by the first byte, as the content type would choose, then the text rules every stored field
// must pass. A body either reads as fields or is refused; nothing it holds may crash the reader
// or nest it deeper than its cap.
#include <cstddef>
#include <cstdint>
#include <string>

#include "account/request_fields.h"
#include "app/text_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size == 0) return 0;
    const char* type = bytes[0] & 1 ? "application/json" : "application/x-www-form-urlencoded; charset=utf-8";
    const std::string body(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    const auto fields = server::requestFields(type, body);
    if (!fields) return 0;
    // A JSON escape such as "\udc00" reads as no UTF-8 at all, which the service refuses by
    // these rules before anything is stored.
    for (const auto& [key, value] : *fields) {
        if (!server::isValidUtf8(key) || !server::isValidUtf8(value)) continue;
        if (!server::isShowableName(server::showableName(value))) __builtin_trap();
    }
    return 0;
}
