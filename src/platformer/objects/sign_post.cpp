#include "platformer/objects/sign_post.h"

#include <jansson.h>

#include "engine/actions/actions_instant.h"
#include "engine/actions/actions_interval.h"
#include "engine/sprites/scale9_sprite.h"
#include "engine/text/label.h"
#include "platformer/level_session.h"
#include "platformer/objects/box_overlap.h"
#include "platformer/objects/object_picture.h"

void SignPost::willBeRemove(LevelSession*)
{
    if (bubble_ && bubble_->getParent()) bubble_->removeFromParent();
}

bool SignPost::initWith(TileObj_InMap*, LevelSession* session)
{
    const TideObjData& d = getData();
    const float s = static_cast<float>(session->getMap()->getSizeTile());
    setContentSize(engine::Size(d.w * s - 1, d.h * s - 1));
    auto picture = createObjectPicture(d);
    picture->setAnchorPoint(engine::Vec2(0.5f, 0));
    picture->setPosition(getContentSize().width / 2 + static_cast<float>(d.offset_x), static_cast<float>(d.offset_y));
    addChild(picture);
    auto glow = createObjectPicture(d);
    glow->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    glow->setPosition(picture->getContentSize().width / 2, picture->getContentSize().height / 2);
    glow->setBlendFunc(engine::BlendFunc::ADDITIVE);
    glow->setVisible(false);
    picture->addChild(glow);
    glow_ = glow.get();

    json_error_t error;
    json_t* code = json_loads(codeText.c_str(), 0, &error);
    const json_t* text = json_object_get(code, "c");
    if (json_is_string(text)) {
        auto bubble = engine::Scale9Sprite::createWithSpriteFrameName("dialog_back_03.png", engine::Rect(40, 46, 1, 1));
        bubble->setContentSize(engine::Size(400, 200));
        bubble->setAnchorPoint(engine::Vec2(0.5f, 0));
        bubble->setCascadeOpacityEnabled(true);
        auto label =
            engine::Label::createWithTTF(json_string_value(text), "fonts/myriadprobold.ttf", 26, engine::Size(340, 140),
                                         engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
        label->setAnchorPoint(engine::Vec2(0.5f, 1));
        label->setPosition(200, 170);
        label->setTextColor(engine::Color4B(139, 139, 139, 255));
        bubble->addChild(label);
        bubble->setVisible(false);
        bubble_ = bubble;
    }
    if (code) json_decref(code);
    return true;
}

void SignPost::lingerThenHide(engine::Node* node)
{
    node->runAction(engine::Sequence::create(
        {engine::DelayTime::create(1), engine::FadeOut::create(0.8f), engine::Hide::create()}));
}

void SignPost::updateEnd(LevelSession* session)
{
    if (!bubble_ || !getParent()) return;
    Character* hero = session->getHero();
    if (!hero->dead && boxesOverlap(*hero, *this)) {
        if (!bubble_->getParent()) {
            bubble_->setPosition(getPosition() + engine::Vec2(getContentSize().width / 2, 100));
            getParent()->addChild(bubble_, getLocalZOrder());
        }
        for (engine::Node* node : {static_cast<engine::Node*>(bubble_.get()), static_cast<engine::Node*>(glow_)}) {
            node->stopAllActions();
            node->setOpacity(255);
            node->setVisible(true);
        }
        return;
    }
    if (bubble_->isVisible() && bubble_->getNumberOfRunningActions() == 0) {
        lingerThenHide(bubble_.get());
        lingerThenHide(glow_);
    }
}
