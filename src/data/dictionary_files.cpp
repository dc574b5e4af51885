#include "data/dictionary.h"

#include "data/data.h"
#include "engine/log.h"
#include "engine/ref.h"

// Dictionaries as files go through Data's file side, which is built with the game.
namespace base {

bool Dictionary::saveFile(const std::string& fileName, const int& seed, std::string* reason) const
{
    engine::log("BeginSave");
    auto data = engine::makeRef<Data>();
    saveToData(data);
    return data->saveFile(fileName, true, seed, reason);
}

void Dictionary::loadFile(const std::string& fileName, const int& seed)
{
    auto data = engine::makeRef<Data>(fileName, true, seed, false, engine::FileKind::Save);
    loadFromData(data);
}

} // namespace base
