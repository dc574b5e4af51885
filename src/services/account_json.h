#pragma once
// Reads the members of one account-service answer as texts.
#include <string>

#include <rapidjson/document.h>

namespace account {

class JSONObject {
public:
    // Parses at once; a failure is logged with its offset and the parser's message.
    explicit JSONObject(const char* text);

    // A string member's text, "true" or "false" for a boolean, and the empty text for anything
    // else: a missing member, another type, a document that is not an object or did not parse.
    std::string getField(const char* name) const;
    bool hasParseError() const { return parseFailed_; }
    const rapidjson::Document& getDocument() const { return document_; }

private:
    rapidjson::Document document_;
    bool parseFailed_ = false;
};

// Whether the arrays and objects of a JSON text nest no deeper than maxDepth (brackets inside
// strings do not count). The service's answers are flat; a deep one is damage or malice.
bool nestsNoDeeperThan(const std::string& text, int maxDepth);

} // namespace account
