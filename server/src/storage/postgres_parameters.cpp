/*
 * Turns a list of SqlValue into the parallel arrays libpq takes, with one slot per value. A first
 * pass settles type, format and text and adds a letter to the signature; a second points values at
 * the finished texts. Blobs are not copied, so the parameters must outlive bound.
 */
#include "storage/postgres_parameters.h"

#include <charconv>
#include <cmath>

namespace server {

std::string doubleText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buffer[32];
    // The shortest text that reads back as the same double, so 0.1 gives "0.1" and not seventeen
    // digits. The longest takes 24 characters, so the buffer cannot run out; to_chars writes no
    // terminator.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, written.ptr);
}

bool bindParameters(const std::vector<SqlValue>& parameters, BoundParameters& bound, std::string& error) {
    // libpq reads a null pointer as NULL, and an empty blob may have no data pointer. Static,
    // since bound still points here after the return.
    static const char kEmpty = 0;
    const std::size_t count = parameters.size();
    bound.types.resize(count);
    bound.texts.resize(count);
    bound.values.resize(count);
    bound.lengths.resize(count);
    bound.formats.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const SqlValue& value = parameters[i];
        if (std::holds_alternative<std::nullptr_t>(value)) {
            bound.signature += 'n';
            // The type stays 0, as for text, which leaves PostgreSQL to infer it.
            bound.values[i] = nullptr;
        } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
            bound.signature += 'i';
            bound.types[i] = pg_type::kInt8;
            bound.texts[i] = std::to_string(*integer);
        } else if (const auto* real = std::get_if<double>(&value)) {
            bound.signature += 'd';
            bound.types[i] = pg_type::kFloat8;
            bound.texts[i] = doubleText(*real);
        } else if (const auto* text = std::get_if<std::string>(&value)) {
            // Text parameters end at a zero byte; cutting the value short would store
            // something other than what was asked.
            if (text->find('\0') != std::string::npos) {
                error = "value " + std::to_string(i + 1) + " holds a zero byte; store it as a blob";
                return false;
            }
            bound.signature += 't';
            bound.texts[i] = *text;
        } else {
            const Blob& blob = std::get<Blob>(value);
            bound.signature += 'b';
            bound.types[i] = pg_type::kBytea;
            bound.formats[i] = 1;
            bound.lengths[i] = static_cast<int>(blob.size());
            bound.values[i] = blob.empty() ? &kEmpty : reinterpret_cast<const char*>(blob.data());
        }
    }
    // Lengths stay 0 for these, as libpq ignores them in text format. Changing texts later would
    // leave the pointers dangling.
    for (std::size_t i = 0; i < count; ++i) {
        if (bound.formats[i] == 0 && !std::holds_alternative<std::nullptr_t>(parameters[i])) {
            bound.values[i] = bound.texts[i].c_str();
        }
    }
    return true;
}

}  // namespace server
