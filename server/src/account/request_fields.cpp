#include "account/request_fields.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include "app/percent_decoding.h"

namespace server {

namespace {

std::optional<std::string> formDecode(const std::string& text) {
    return strictlyPercentDecoded(text, PlusSign::IsSpace);
}

// Reads a JSON object of strings, numbers, booleans and nulls into fields. Iterative parsing
// keeps the stack flat; the depth count stops nested containers before they are built.
class FlatObjectReader : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, FlatObjectReader> {
public:
    RequestFields fields;

    bool StartObject() { return enter(); }
    bool EndObject(rapidjson::SizeType) { return leave(); }
    bool StartArray() { return enter(); }
    bool EndArray(rapidjson::SizeType) { return leave(); }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        key_.assign(text, length);
        return true;
    }
    bool String(const char* text, rapidjson::SizeType length, bool) { return value(std::string(text, length)); }
    // Called in place of the numeric callbacks because jsonFields parses numbers as strings: 1.50
    // stays "1.50" and long ids lose no digits.
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) { return value(std::string(text, length)); }
    bool Bool(bool flag) { return value(flag ? "true" : "false"); }
    // A null becomes a present but empty field, the same as "".
    bool Null() { return value({}); }

private:
    bool enter() {
        ++depth_;
        // The top object is depth 1, so eight levels pass and the ninth returns false, which makes
        // the reader stop.
        return depth_ <= kDeepestJson;
    }
    bool leave() {
        --depth_;
        return true;
    }
    // A key inside a nested object overwrites key_, which does no harm: the next value of the top
    // object is preceded by its own key.
    bool value(std::string text) {
        // Values inside nested containers are not fields; only the top object's own are.
        if (depth_ == 1) fields.emplace(key_, std::move(text));
        return depth_ >= 1;
    }

    int depth_ = 0;
    std::string key_;
};

}  // namespace

std::optional<RequestFields> formFields(const std::string& body) {
    RequestFields fields;
    std::size_t start = 0;
    // At the last pair end is body.size(), so start moves one past it and the loop ends. An empty
    // body gives an empty map, not a refusal.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string pair = body.substr(start, end - start);
        if (!pair.empty()) {
            const auto equals = pair.find('=');
            // Split first and decoded afterwards, so an escaped "&" or "=" stays part of its name
            // or value. Only the first "=" divides: "a=b=c" gives a the value "b=c", and a lone
            // "a" gets an empty one.
            auto key = formDecode(pair.substr(0, equals));
            auto value = formDecode(equals == std::string::npos ? std::string() : pair.substr(equals + 1));
            if (!key || !value) return std::nullopt;
            fields.emplace(std::move(*key), std::move(*value));
        }
        start = end + 1;
    }
    return fields;
}

std::optional<RequestFields> jsonFields(const std::string& body) {
    FlatObjectReader handler;
    rapidjson::Reader reader;
    // Bounded by the body's size: a string stream would look for the end past a multi-byte
    // character cut off at the end of the body, beyond the buffer.
    rapidjson::MemoryStream stream(body.data(), body.size());
    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag |
                                rapidjson::kParseValidateEncodingFlag | rapidjson::kParseStopWhenDoneFlag;
    if (body.empty() || body.front() != '{' || !reader.Parse<kFlags>(stream, handler)) return std::nullopt;
    // Anything but white space after the object is not JSON.
    while (stream.Peek() == ' ' || stream.Peek() == '\n' || stream.Peek() == '\r' || stream.Peek() == '\t')
        stream.Take();
    if (stream.Tell() != body.size()) return std::nullopt;
    return std::move(handler.fields);
}

std::optional<RequestFields> requestFields(const std::string& contentType, const std::string& body) {
    // Drops parameters such as "; charset=utf-8"; without a semicolon the whole text is kept. A
    // missing content type is read as a form.
    const std::string type = contentType.substr(0, contentType.find(';'));
    if (type.empty() || type == "application/x-www-form-urlencoded") return formFields(body);
    if (type == "application/json") return jsonFields(body);
    return std::nullopt;
}

}  // namespace server
