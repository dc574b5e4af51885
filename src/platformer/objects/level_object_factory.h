#pragma once
// From a placed object's type key to the class of its live object. Keys without a class (the
// "start", and the kinds whose classes are not in the game yet) are taken out of the map and
// dropped without a live object.
#include <functional>
#include <map>
#include <string>

#include "platformer/level_object.h"

class LevelSession;
class DormantObject;

class LevelObjectFactory {
public:
    // Builds the live object and applies its key's tweaks; null drops the placed object.
    using Creator = std::function<LevelObjectPtr(const DormantObject& placed, LevelSession& session)>;

    static LevelObjectFactory& shared();

    LevelObjectPtr create(const DormantObject& placed, LevelSession& session) const;
    bool hasKey(const std::string& key) const { return creators_.count(key) != 0; }
    // For a class that lives outside the table (tests, tools). Returns the creator it replaces
    // (empty when the key was free); registering an empty creator frees the key.
    Creator registerKey(const std::string& key, Creator creator);

private:
    LevelObjectFactory();
    std::map<std::string, Creator> creators_;
};
