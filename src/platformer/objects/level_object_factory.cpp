/*
 * Holds a table from type key to a function that makes the object. The constructor enters the
 * plain keys itself and then lets the two families add theirs; afterwards create only looks up and
 * calls. The creators see the placed entry and the session, so they can settle flags that depend
 * on the level's state, or refuse.
 */
#include "platformer/objects/level_object_factory.h"

#include "platformer/dormant_object.h"
#include "platformer/level_session.h"
#include "platformer/objects/checkpoint.h"
#include "platformer/objects/decoration.h"
#include "platformer/objects/event_trigger.h"
#include "platformer/objects/exit_pipe.h"
#include "platformer/objects/object_families.h"
#include "platformer/objects/sign_post.h"

// Built on first use, so the table is ready for whichever caller comes first.
LevelObjectFactory& LevelObjectFactory::shared()
{
    static LevelObjectFactory factory;
    return factory;
}

// Each level-object class adds its keys and tweaks here as it joins the game.
LevelObjectFactory::LevelObjectFactory()
{
    creators_["save"] = [](const DormantObject& placed, LevelSession& session) -> LevelObjectPtr {
        auto save = engine::makeRef<Checkpoint>();
        // Only the checkpoint on the session's saved tile starts out active.
        save->setActive(placed.getTileX() == session.getSaveX() && placed.getTileY() == session.getSaveY());
        return save;
    };
    creators_["end"] = [](const DormantObject& placed, LevelSession& session) -> LevelObjectPtr {
        // An exit that leads nowhere is refused, which drops the placed object.
        if (placed.getLinkMap().empty()) return nullptr;
        auto end = engine::makeRef<ExitPipe>();
        end->setMode(session.getSessionMode());
        bool elsewhere = placed.getLinkTileX() != placed.getTileX() || placed.getLinkTileY() != placed.getTileY();
        // Set to 1 only for a link to another tile of this same map; a link to its own tile, or to
        // another map, gives 0.
        end->classFlag = elsewhere && placed.getLinkMap() == session.getMap()->getNameFile() ? 1 : 0;
        return end;
    };
    creators_["notification"] = [](const DormantObject&, LevelSession&) -> LevelObjectPtr {
        return engine::makeRef<SignPost>();
    };
    creators_["event"] = [](const DormantObject&, LevelSession&) -> LevelObjectPtr {
        return engine::makeRef<EventTrigger>();
    };
    for (const char* key :
         {"image_pipe", "image_house_top_1", "image_house_top_2", "image_house_top_3", "image_tree_1", "image_tree_2"})
        creators_[key] = [](const DormantObject&, LevelSession&) -> LevelObjectPtr {
            return engine::makeRef<Decoration>();
        };
    // The families get this half-built factory by reference because they can't call shared() here:
    // its static is still being initialised.
    addEnemyAndBlockObjects(*this);
    addHazardAndSlopeObjects(*this);
}

// Null means either an unknown key or a creator that refused; hasKey tells the two apart.
LevelObjectPtr LevelObjectFactory::create(const DormantObject& placed, LevelSession& session) const
{
    auto it = creators_.find(placed.getData().key);
    return it == creators_.end() ? nullptr : it->second(placed, session);
}

LevelObjectFactory::Creator LevelObjectFactory::registerKey(const std::string& key, Creator creator)
{
    Creator previous;
    if (auto it = creators_.find(key); it != creators_.end()) previous = std::move(it->second);
    // An empty creator is never stored, since calling it in create would throw. Handing the
    // returned creator back later restores the earlier state, even when the key was free.
    if (creator) creators_[key] = std::move(creator);
    else creators_.erase(key);
    return previous;
}
