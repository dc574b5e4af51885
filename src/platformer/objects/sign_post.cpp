/*
 * Builds a hidden bubble from the sign's text and shows it, with a glow on the post, while the
 * hero overlaps the sign. Each such frame is counted; when he leaves, the count decides how long
 * the bubble lingers before it fades. The bubble lives beside the post in the parent, so it is
 * added on first contact and must be removed along with the sign. Running actions on the bubble
 * serve as the mark that its farewell has begun.
 */
#include "platformer/objects/sign_post.h"

#include <jansson.h>

#include <algorithm>

#include "core/string_in_game.h"
#include "engine/actions/actions_instant.h"
#include "engine/actions/actions_interval.h"
#include "engine/sprites/scale9_sprite.h"
#include "engine/text/label.h"
#include "platformer/level_session.h"
#include "platformer/objects/box_overlap.h"
#include "platformer/objects/object_picture.h"

namespace {

constexpr float kBubbleWidth = 400;
constexpr float kTextWidth = 340;
// Room above and below the text inside the bubble's frame.
constexpr float kTextTop = 30;
constexpr float kTextBottom = 34;
constexpr float kMinBubbleHeight = 120;
// Gap between the post and the bubble, and between the bubble and the edges of the view.
constexpr float kAbovePost = 100;
constexpr float kBelowPost = 6;
constexpr float kEdge = 6;
// About 200 words a minute, plus a second to find the bubble.
constexpr int kFramesPerWord = 18;
constexpr int kFramesToNotice = 60;
// Two and a half seconds at the 60 frames a second used below.
constexpr int kMinReadingFrames = 150;
// How long the bubble stays once the hero has left, whatever was read.
constexpr float kLingerSeconds = 1.5f;
constexpr float kFadeSeconds = 0.8f;

// Counts the places where a word starts, so repeated spaces or line breaks add nothing; text with
// no such gaps counts as one word.
int wordsIn(const std::string& text)
{
    int words = 0;
    bool inWord = false;
    for (char c : text) {
        const bool space = c == ' ' || c == '\n' || c == '\t';
        if (!space && !inWord) ++words;
        inWord = !space;
    }
    return words;
}

} // namespace

void SignPost::willBeRemove(LevelSession*)
{
    if (bubble_ && bubble_->getParent()) bubble_->removeFromParent();
}

bool SignPost::initWith(DormantObject*, LevelSession* session)
{
    const CatalogueEntry& d = getData();
    const float s = static_cast<float>(session->getMap()->getSizeTile());
    setContentSize(engine::Size(d.w * s - 1, d.h * s - 1));
    auto picture = createObjectPicture(d);
    picture->setAnchorPoint(engine::Vec2(0.5f, 0));
    picture->setPosition(getContentSize().width / 2 + static_cast<float>(d.offset_x), static_cast<float>(d.offset_y));
    addChild(picture);
    // The same picture laid over itself additively, which brightens the post when shown.
    auto glow = createObjectPicture(d);
    glow->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    glow->setPosition(picture->getContentSize().width / 2, picture->getContentSize().height / 2);
    glow->setBlendFunc(engine::BlendFunc::ADDITIVE);
    glow->setVisible(false);
    picture->addChild(glow);
    glow_ = glow.get();

    json_error_t error;
    // Text that doesn't parse gives null, which the next two calls accept: the sign then simply
    // has no bubble.
    json_t* code = json_loads(codeText.c_str(), 0, &error);
    const json_t* text = json_object_get(code, "c");
    if (json_is_string(text)) {
        // Kept as a string of its own, because the parsed value goes when code is released.
        const std::string words = tr(json_string_value(text));
        // Wrapped to the bubble's width and as tall as its lines: a long text makes a taller
        // bubble instead of losing lines at the frame's edge.
        auto label = engine::Label::createWithTTF(words, "fonts/myriadprobold.ttf", 26, engine::Size(kTextWidth, 0),
                                                  engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
        // A 40-point label needs 104 and gets the minimum of 120; a 100-point label gets 164.
        const float height = std::max(kMinBubbleHeight, label->getContentSize().height + kTextTop + kTextBottom);
        // The one-point centre is what stretches, so the frame's corners keep their shape at any
        // height.
        auto bubble = engine::Scale9Sprite::createWithSpriteFrameName("dialog_back_03.png", engine::Rect(40, 46, 1, 1));
        bubble->setContentSize(engine::Size(kBubbleWidth, height));
        bubble->setAnchorPoint(engine::Vec2(0, 0));
        // Makes the label fade along with its frame.
        bubble->setCascadeOpacityEnabled(true);
        label->setAnchorPoint(engine::Vec2(0.5f, 1));
        label->setPosition(kBubbleWidth / 2, height - kTextTop);
        label->setTextColor(engine::Color4B(139, 139, 139, 255));
        bubble->addChild(label);
        bubble->setVisible(false);
        bubble_ = bubble;
        // Twenty words give 60 + 360 = 420 frames, or 7 seconds; anything up to five words gets
        // the minimum of 150.
        readingFrames_ = std::max(kMinReadingFrames, kFramesToNotice + kFramesPerWord * wordsIn(words));
    }
    if (code) json_decref(code);
    return true;
}

// Prefers the place above the post, goes below when the top would leave the view, and finally
// clamps to the edges. Called each frame while the bubble is visible.
void SignPost::placeBubble(LevelSession* session)
{
    const engine::Rect view = session->getReadableArea();
    const engine::Size size = bubble_->getContentSize();
    const engine::Vec2 post = getPosition();
    float y = post.y + kAbovePost;
    if (y + size.height > view.getMaxY() - kEdge) y = post.y - kBelowPost - size.height;
    // The inner max keeps the upper limit from dropping under the lower one when the bubble is
    // larger than the view, which std::clamp doesn't allow; the bubble then lines up with the
    // lower edge.
    y = std::clamp(y, view.getMinY() + kEdge, std::max(view.getMinY() + kEdge, view.getMaxY() - kEdge - size.height));
    float x = post.x + getContentSize().width / 2 - size.width / 2;
    x = std::clamp(x, view.getMinX() + kEdge, std::max(view.getMinX() + kEdge, view.getMaxX() - kEdge - size.width));
    bubble_->setPosition(x, y);
}

void SignPost::lingerThenHide(engine::Node* node, float seconds)
{
    node->runAction(engine::Sequence::create(
        {engine::DelayTime::create(seconds), engine::FadeOut::create(kFadeSeconds), engine::Hide::create()}));
}

void SignPost::updateEnd(LevelSession* session)
{
    if (!bubble_ || !getParent()) return;
    Character* hero = session->getHero();
    if (!hero->dead && boxesOverlap(*hero, *this)) {
        if (!bubble_->getParent()) getParent()->addChild(bubble_, getLocalZOrder());
        // Hidden or already lingering means a new visit, so reading time starts again from zero.
        if (!bubble_->isVisible() || bubble_->getNumberOfRunningActions() > 0) shownFrames_ = 0;
        // Cancels a fade in progress on both nodes and undoes what it had already dimmed.
        for (engine::Node* node : {static_cast<engine::Node*>(bubble_.get()), static_cast<engine::Node*>(glow_)}) {
            node->stopAllActions();
            node->setOpacity(255);
            node->setVisible(true);
        }
        ++shownFrames_;
        placeBubble(session);
        return;
    }
    if (!bubble_->isVisible()) return;
    // The camera goes on moving while the bubble is up.
    placeBubble(session);
    // Starts the farewell once, on the first frame after he leaves; later frames find the action
    // running and let it finish.
    if (bubble_->getNumberOfRunningActions() == 0) {
        // With 420 frames needed and 120 shown, 5 seconds remain; with 400 shown, only a third of
        // a second, so the 1.5-second minimum applies. Longer visits give a negative number, which
        // the maximum also covers.
        const float unread = static_cast<float>(readingFrames_ - shownFrames_) / 60;
        const float linger = std::max(kLingerSeconds, unread);
        lingerThenHide(bubble_.get(), linger);
        lingerThenHide(glow_, linger);
    }
}
