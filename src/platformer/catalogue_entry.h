#pragma once
// One entry of the object catalogue ("mapeditor/list_obj_tile.json"): what a placeable type
// looks like and how big it is. Every placed object keeps its own copy, because stretching an
// object in play changes the copy's size and picture offset.
#include <jansson.h>

#include <map>
#include <optional>
#include <string>

class CatalogueEntry {
public:
    // Fills every field from one catalogue member; missing keys take their defaults.
    bool initWith(const std::string& key, const json_t* member);
    void setData(const CatalogueEntry& other) { *this = other; }

    std::string key;
    std::string pic;
    int w = 0;
    int h = 0;
    int offset_x = 0;
    int offset_y = 0;
    int limit = -1;
    int pos_x = 0;
    int pos_y = 0;
    bool isSetRect1 = false;
    bool isLinkPoint = false;
    int isScale9 = 0;
    bool isDialog = false;
    bool isSpriteFrame = false;
    int zOrder = -1;
};

// The parsed catalogue, keyed by type key.
class ObjCatalogue {
public:
    static constexpr const char* kAssetName = "mapeditor/list_obj_tile.json";

    // Reads the catalogue asset through the engine's file search; nothing when it is missing,
    // too large or not a JSON object, with error saying which in a sentence for the player.
    static std::optional<ObjCatalogue> load(std::string& error);
    // The same, empty on failure (the loader then skips every object record): for tools and
    // tests that bring their own catalogue checks.
    static ObjCatalogue load();
    // Nothing when the text is not a JSON object; reason, when given, receives why.
    static std::optional<ObjCatalogue> parse(const std::string& jsonText, std::string* reason = nullptr);

    const CatalogueEntry* find(const std::string& key) const;
    const std::map<std::string, CatalogueEntry>& entries() const { return entries_; }

private:
    std::map<std::string, CatalogueEntry> entries_;
};
