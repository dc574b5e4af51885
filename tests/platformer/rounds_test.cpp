// The rounds as a whole: every object kind and event kind is met somewhere.
#include <gtest/gtest.h>
#include <jansson.h>
#include <tinyxml2.h>

#include <filesystem>
#include <set>
#include <string>

#include "platformer/catalogue_entry.h"

namespace {

namespace fs = std::filesystem;

// Sets drop repeats, so a kind placed in ten rounds counts once and the tests ask only whether it
// occurs at all.
struct Placed {
    std::set<std::string> kinds;
    std::set<std::string> events;
};

// What the round sources place, read from the Tiled maps under levels/.
Placed placedInTheRounds()
{
    Placed placed;
    // __FILE__ sits two folders below the root, so the three parent_path calls strip the file
    // name, platformer and tests. This works only while the source tree is where it was when the
    // test was built.
    const fs::path levels = fs::path(__FILE__).parent_path().parent_path().parent_path() / "levels";
    for (const auto& entry : fs::directory_iterator(levels)) {
        if (entry.path().extension() != ".tmx") continue;
        tinyxml2::XMLDocument doc;
        EXPECT_EQ(doc.LoadFile(entry.path().string().c_str()), tinyxml2::XML_SUCCESS) << entry.path();
        auto* map = doc.FirstChildElement("map");
        // EXPECT_EQ records a failed load but carries on, so a document without a map element is
        // skipped here instead of being followed through a null pointer.
        if (!map) continue;
        for (auto* group = map->FirstChildElement("objectgroup"); group; group = group->NextSiblingElement("objectgroup"))
            for (auto* object = group->FirstChildElement("object"); object; object = object->NextSiblingElement("object")) {
                // Tiled has used both attribute names for an object's type. An object with neither
                // adds no kind.
                const char* type = object->Attribute("type") ? object->Attribute("type") : object->Attribute("class");
                if (type) placed.kinds.insert(type);
                auto* properties = object->FirstChildElement("properties");
                for (auto* p = properties ? properties->FirstChildElement("property") : nullptr; p;
                     p = p->NextSiblingElement("property")) {
                    if (std::string(p->Attribute("name")) != "code" || !p->Attribute("value")) continue;
                    json_error_t error;
                    json_t* code = json_loads(p->Attribute("value"), 0, &error);
                    // json_object_get lends its reference, so kind is valid only until code is
                    // released below; the set copies the string first. Text that is not JSON
                    // leaves code null and adds no event.
                    const json_t* kind = json_is_object(code) ? json_object_get(code, "type") : nullptr;
                    if (json_is_string(kind)) placed.events.insert(json_string_value(kind));
                    if (code) json_decref(code);
                }
            }
    }
    return placed;
}

TEST(Rounds, EveryObjectKindOfTheCatalogueIsMetInSomeRound)
{
    const Placed placed = placedInTheRounds();
    const ObjCatalogue catalogue = ObjCatalogue::load();
    std::set<std::string> missing;
    for (const auto& [key, entry] : catalogue.entries())
        if (!placed.kinds.count(key)) missing.insert(key);
    EXPECT_TRUE(missing.empty()) << "kinds no round places: " << ::testing::PrintToString(missing);
}

TEST(Rounds, EveryEventKindIsUsedInSomeRound)
{
    const Placed placed = placedInTheRounds();
    for (const char* kind : {"n1", "n2", "sound_back", "submit"})
        EXPECT_TRUE(placed.events.count(kind)) << "no round has a \"" << kind << "\" event";
}

} // namespace
