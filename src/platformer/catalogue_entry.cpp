/*
 * Turns the catalogue's JSON text into a map of entries by type key. Loading finds and reads the
 * asset, then hands the text to the parser, which lets each member fill one entry and frees the
 * JSON tree before returning. A failed load or parse gives an empty optional, while a single bad
 * member costs only itself or the field concerned.
 */
#include "platformer/catalogue_entry.h"

#include "engine/io/file_utils.h"
#include "engine/log.h"

namespace {

// A missing key and a value of another type both give the fallback: 12.0 or "12" is not an integer
// here.
int intMember(const json_t* member, const char* name, int fallback)
{
    const json_t* v = json_object_get(member, name);
    return json_is_integer(v) ? static_cast<int>(json_integer_value(v)) : fallback;
}

// Catalogue flags are written as 1 or 0; anything other than the integer 1 (true, "1", 1.0)
// reads as unset, so a hand-edited catalogue cannot switch a flag on by accident.
bool flagMember(const json_t* member, const char* name)
{
    const json_t* v = json_object_get(member, name);
    return json_is_integer(v) && json_integer_value(v) == 1;
}

} // namespace

bool CatalogueEntry::initWith(const std::string& typeKey, const json_t* member)
{
    // Checked before any field is written, so a refused member leaves the entry as it was.
    if (!json_is_object(member)) return false;
    key = typeKey;
    const json_t* p = json_object_get(member, "pic");
    pic = json_is_string(p) ? json_string_value(p) : "";
    w = intMember(member, "w", 0);
    h = intMember(member, "h", 0);
    offset_x = intMember(member, "offset_x", 0);
    offset_y = intMember(member, "offset_y", 0);
    limit = intMember(member, "limit", -1);
    pos_x = intMember(member, "pos_x", 0);
    pos_y = intMember(member, "pos_y", 0);
    isSetRect1 = flagMember(member, "isSetRect1");
    isLinkPoint = flagMember(member, "isLinkPoint");
    isScale9 = intMember(member, "isScale9", 0);
    isDialog = flagMember(member, "isDialog");
    isSpriteFrame = flagMember(member, "isSpriteFrame");
    zOrder = intMember(member, "zOrder", -1);
    return true;
}

std::optional<ObjCatalogue> ObjCatalogue::load(std::string& error)
{
    auto& files = engine::FileUtils::getInstance();
    std::string path = files.fullPathForFilename(kAssetName);
    // An unresolved name skips the read, so not finding the asset and failing to read it end in
    // the same message.
    std::optional<std::string> text =
        path.empty() ? std::nullopt : files.getStringFromFile(path, engine::FileKind::Catalogue);
    if (!text) {
        engine::log("ObjCatalogue: %s not found", kAssetName);
        error = std::string("The object catalogue ") + kAssetName + " is missing or cannot be read.";
        return std::nullopt;
    }
    std::string parseError;
    std::optional<ObjCatalogue> parsed = parse(*text, &parseError);
    if (!parsed) {
        engine::log("ObjCatalogue: %s is not a JSON object", kAssetName);
        error = std::string("The object catalogue ") + kAssetName + " is damaged: " + parseError + ".";
        return std::nullopt;
    }
    return parsed;
}

ObjCatalogue ObjCatalogue::load()
{
    std::string error;
    return load(error).value_or(ObjCatalogue());
}

std::optional<ObjCatalogue> ObjCatalogue::parse(const std::string& jsonText, std::string* reason)
{
    json_error_t error;
    json_t* root = json_loadb(jsonText.data(), jsonText.size(), 0, &error);
    // With no flags set, the JSON library returns null for a bare number or string as well as for
    // malformed text, so the first reason below is left for a top-level array.
    if (!json_is_object(root)) {
        if (root) {
            json_decref(root);
            if (reason) *reason = "its top level is not an object";
        } else {
            engine::log("ObjCatalogue: line %d: %s", error.line, error.text);
            if (reason) *reason = "line " + std::to_string(error.line) + ": " + error.text;
        }
        return std::nullopt;
    }
    ObjCatalogue catalogue;
    const char* key;
    json_t* member;
    json_object_foreach(root, key, member)
    {
        CatalogueEntry entry;
        if (entry.initWith(key, member)) catalogue.entries_[key] = entry;
    }
    // The key pointers belong to the tree, so it is released only after the entries hold their own
    // copies.
    json_decref(root);
    return catalogue;
}

const CatalogueEntry* ObjCatalogue::find(const std::string& key) const
{
    // The result points into this catalogue's own map and is good only while that entry exists.
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}
