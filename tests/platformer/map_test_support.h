#pragma once
// A small object catalogue and level-file builders shared by the map and session tests.
#include <string>

#include "data/data.h"
#include "engine/log.h"
#include "platformer/catalogue_entry.h"

namespace map_test {

inline const char* kCatalogueJson = R"({
  "start": {"pic": "drimo_start.png", "w": 1, "h": 1, "limit": 1, "isSpriteFrame": 1},
  "save":  {"pic": "drimo_save_velk.png", "w": 1, "h": 1, "pos_x": 4, "pos_y": 2},
  "wide":  {"pic": "wide.png", "w": 4, "h": 1, "isSetRect1": 1},
  "bar":   {"pic": "bar.png", "w": 3, "h": 1, "pos_x": 7, "pos_y": 3, "isSetRect1": 1},
  "panel": {"pic": "panel.png", "w": 3, "h": 1, "pos_x": 7, "isScale9": 12, "isSetRect1": 1},
  "pair":  {"pic": "pair.png", "w": 1, "h": 1, "limit": 2},
  "tall":  {"pic": "tall.png", "w": 1, "h": 3}
})";

inline ObjCatalogue catalogue() { return *ObjCatalogue::parse(kCatalogueJson); }

// Keeps the expected error lines of a test out of the output.
struct QuietLog {
    QuietLog() { engine::setLogQuiet(true); }
    ~QuietLog() { engine::setLogQuiet(false); }
};

} // namespace map_test
