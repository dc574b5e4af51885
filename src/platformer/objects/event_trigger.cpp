/*
 * Runs a small JSON command when the living hero first overlaps the trigger's box, then takes the
 * trigger out of play. The command text is parsed twice: at set-up, only to see whether a marker
 * is needed, and again on contact, to carry it out. Both passes copy the strings they want out of
 * the JSON tree before releasing it.
 */
#include "platformer/objects/event_trigger.h"

#include <jansson.h>

#include <string>

#include "engine/actions/actions_interval.h"
#include "engine/sprites/sprite.h"
#include "platformer/level_session.h"
#include "platformer/level_sounds.h"
#include "platformer/objects/box_overlap.h"
#include "platformer/objects/submit_score.h"
#include "platformer/session_dialog.h"

namespace {

// A member of the command as text, or nothing when it is absent or not a string.
bool stringMember(const json_t* code, const char* name, std::string& out)
{
    // The value is borrowed from the command's tree, so it is copied into out while the tree is
    // still alive. On failure out keeps what it held.
    const json_t* v = json_object_get(code, name);
    if (!json_is_string(v)) return false;
    out = json_string_value(v);
    return true;
}

} // namespace

bool EventTrigger::initWith(DormantObject*, LevelSession* session)
{
    const float s = static_cast<float>(session->getMap()->getSizeTile());
    setContentSize(engine::Size(getData().w * s, getData().h * s));
    initCode();
    return true;
}

void EventTrigger::initCode()
{
    json_error_t error;
    json_t* code = json_loads(codeText.c_str(), 0, &error);
    std::string type;
    if (json_is_object(code)) stringMember(code, "type", type);
    if (code) json_decref(code);
    // Malformed text, a missing type and the other commands all stop here and keep the tile-sized
    // box set by initWith.
    if (type != "submit") return;
    // A score-sync point is a spinning marker the player can see and walk into; its box is the
    // marker's square, whatever the tile size.
    const float side = static_cast<float>(kSubmitMarkerSide - 2 * getData().pos_x);
    // Replaces the tile-sized box. A pos_x of 5 gives 40 - 2 * 5 = 30 points, with the marker
    // turning about the centre at (15, 15).
    setContentSize(engine::Size(side, side));
    auto marker = engine::Sprite::create("mapeditor/drimo/drimo_end.png");
    if (!marker) return;
    marker->setPosition(side * 0.5f, side * 0.5f);
    marker->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, 60.0f)));
    addChild(marker);
}

void EventTrigger::updateEnd(LevelSession* session)
{
    Character* hero = session->getHero();
    if (hero->dead || !boxesOverlap(*hero, *this)) return;
    processCode(session);
    // Set whatever the command did, so a trigger with broken or unknown code is also used up by
    // the first touch.
    removed = true;
    // Fired for good: it leaves the scene now and the live list once out of range.
    removeFromParent();
}

void EventTrigger::processCode(LevelSession* session)
{
    json_error_t error;
    json_t* code = json_loads(codeText.c_str(), 0, &error);
    if (!json_is_object(code)) {
        if (code) json_decref(code);
        return;
    }
    std::string type, text, title, music;
    stringMember(code, "type", type);
    // The text is part of the condition: a command without it matches no later branch either and
    // does nothing.
    if (type == "n1" && stringMember(code, "c", text)) {
        session->pushLog(text);
    } else if (type == "n2" && stringMember(code, "c", text)) {
        if (!stringMember(code, "t", title)) title = "NOTIFICATION";
        // Paired with the decreasePause in the CLOSE button, which is what lets the game run on.
        session->increasePause();
        showSessionDialog(
            session,
            {title, text, 0.38f, 22, {{"CLOSE", BT_CENTER, BT_COLOR_GREEN, [session] { session->decreasePause(); }}}});
    } else if (type == "sound_back" && stringMember(code, "p", music)) {
        level_sounds::playMusic(music.empty() ? std::string() : "sound/back/" + music + ".mp3");
    } else if (type == "submit") {
        auto submit = engine::makeRef<SubmitScore>();
        // The link goes in before initWith, so the score box already knows its destination when it
        // is set up.
        submit->targetMap = linkMap;
        submit->targetX = linkTileX;
        submit->targetY = linkTileY;
        submit->initWith(session, codeText);
        const engine::Size size = session->getContentSize();
        submit->setPosition(size.width * 0.5f, size.height * 0.5f);
        session->addChild(submit, 0);
    }
    json_decref(code);
}
