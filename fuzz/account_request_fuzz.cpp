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
    for (const auto& [key, value] : *fields) {
        // A JSON object is read with its encoding checked, so its fields are UTF-8 already.
        if (bytes[0] & 1 && (!server::isValidUtf8(key) || !server::isValidUtf8(value))) __builtin_trap();
        server::isShowableName(value);
    }
    return 0;
}
