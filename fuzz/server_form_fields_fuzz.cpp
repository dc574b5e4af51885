// Feeds arbitrary text, as a "/varn/" query or form body (over HTTP or the socket's tunnel), to
// what the server reads it with: the form fields with their percent escapes, the whole numbers
// the handlers take from them, and the rules stored names are held to. What is decoded must
// hold together: a strict reading is the lenient one, and a name made showable is one.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/percent_decoding.h"
#include "app/text_rules.h"
#include "game/form_fields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    for (const auto& [key, value] : server::parseFormFields(text)) {
        server::parseInteger(value);
        if (!server::isShowableName(server::showableName(value))) __builtin_trap();
        if (server::isShowableName(value) && !server::isValidUtf8(value)) __builtin_trap();
    }
    const auto strict = server::strictlyPercentDecoded(text, server::PlusSign::IsSpace);
    if (strict && *strict != server::percentDecoded(text, server::PlusSign::IsSpace)) __builtin_trap();
    return 0;
}
