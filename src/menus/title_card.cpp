/*
 * Shows the title over a night landscape and starts the tutorial from a tap or a key. init() adds
 * the scenery first, then the prompt over it, then the listeners. playTutorial() creates a level
 * session and wires its callbacks: loading puts it on the UI layer, and closing or finishing leads
 * to comeBack(). session_ is the shared state: while it is set, no further session can be started.
 */
#include "menus/title_card.h"

#include "app/game_controler.h"
#include "app/utilities.h"
#include "engine/actions_interval.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/event_listener.h"
#include "engine/label.h"
#include "engine/layer_color.h"
#include "engine/particle_system.h"
#include "engine/sprite.h"
#include "platformer/drimo_main.h"

namespace {
constexpr const char* kTitleFont = "fonts/TrajanPro-Bold.ttf";
constexpr const char* kTextFont = "fonts/myriadprobold.ttf";
constexpr const char* kTutorialMap = "Main";
} // namespace // namespace

engine::RefPtr<TitleCard> TitleCard::create() { return engine::createWith<TitleCard>(); }

bool TitleCard::init()
{
    const engine::Size size = engine::Director::getInstance().getVisibleSize();
    setContentSize(size);
    buildScenery(size);

    auto prompt = engine::Label::createWithTTF("Tap or press Space to play the tutorial", kTextFont, 24);
    prompt->setPosition(size.width * 0.5f, size.height * 0.3f);
    prompt->setTextColor(engine::Color4B(0xff, 0xff, 0xff, 255));
    prompt->enableOutline(engine::Color4B(0x0b, 0x1a, 0x3a, 160), 2);
    // One pulse takes 1.6 seconds, and the prompt never fades below an opacity of 110, so it stays
    // readable.
    prompt->runAction(engine::RepeatForever::create(
        engine::Sequence::create({engine::FadeTo::create(0.8f, 110), engine::FadeTo::create(0.8f, 255)})));
    addChild(prompt);

    listenForStart();
    return true;
}

void TitleCard::listenForStart()
{
    auto* dispatcher = engine::Director::getInstance().getEventDispatcher();
    auto touch = engine::EventListenerTouchOneByOne::create();
    // Refusing the touch here also means that its end is not delivered, so a tap made while a
    // session is on does nothing.
    touch->onTouchBegan = [this](engine::Touch*, engine::Event*) { return isVisible() && session_ == nullptr; };
    touch->onTouchEnded = [this](engine::Touch*, engine::Event*) { playTutorial(); };
    dispatcher->addEventListenerWithSceneGraphPriority(touch, this);

    auto keys = engine::EventListenerKeyboard::create();
    // Keys are not filtered by state here; playTutorial() makes those checks itself.
    keys->onKeyReleased = [this](engine::KeyCode key, engine::Event*) {
        if (key == engine::KeyCode::KEY_SPACE || key == engine::KeyCode::KEY_ENTER) playTutorial();
    };
    dispatcher->addEventListenerWithSceneGraphPriority(keys, this);
}

void TitleCard::playTutorial()
{
    GameControler* controler = GameControler::sharedGameControler();
    if (session_ != nullptr || !isVisible() || controler == nullptr) return;
    auto session = engine::makeRef<DrimoMain>();
    session->setSessionMode(DrimoMain::kModeRounds);
    session->onLoaded = [this, controler](DrimoMain* loaded) {
        // The pointer does not own the session; the UI layer does, from the next line on.
        session_ = loaded;
        controler->getUINode()->addChild(loaded);
    };
    // The session can be swapped for a fresh one while it is in use. Without this, session_ would
    // go on pointing at the old one.
    session->onReplaced = [this](DrimoMain*, DrimoMain* fresh) { session_ = fresh; };
    session->onClosed = [this](DrimoMain*) { comeBack(); };
    session->onFinished = [this, controler](DrimoMain* finished) {
        // A finished session is taken off the UI layer here, whereas the onClosed handler only
        // brings the card back.
        finished->removeFromParent();
        comeBack();
        controler->pushLog("Tutorial complete!");
    };
    // Called last, so that the callbacks are already in place if loading reports back during this
    // call.
    session->initWith(this, getContentSize(), kTutorialMap, -1, -1, "");
}

void TitleCard::comeBack()
{
    // With session_ empty and the card visible, the conditions in playTutorial() hold again and
    // the tutorial can be replayed.
    session_ = nullptr;
    setVisible(true);
    Utilities::resumeAllInNode(this);
}

void TitleCard::buildScenery(const engine::Size& size)
{
    auto sky = engine::LayerGradient::create(engine::Color4B(0x0b, 0x1a, 0x3a, 255), engine::Color4B(0x23, 0x40, 0x7a, 255),
                                             engine::Vec2(0, -1));
    sky->setContentSize(size);
    addChild(sky);

    // Three hill bands, far to near, each repeated across the width; the far ones stand higher.
    const struct {
        const char* file;
        float bottom;
    } hills[] = {{"common_back/rozuv_loop_03.png", 110}, {"common_back/rozuv_loop_02.png", 50}, {"common_back/rozuv_loop_01.png", 0}};
    // The bands are added from far to near, so each nearer one covers the foot of the one behind
    // it.
    for (const auto& hill : hills) {
        for (float x = 0; x < size.width;) {
            auto band = engine::Sprite::create(hill.file);
            const float width = band->getContentSize().width;
            // A band without width would never advance x, so it is left out instead of looping
            // forever.
            if (width <= 0) break;
            band->setAnchorPoint({0, 0});
            band->setPosition(x, hill.bottom);
            addChild(band);
            x += width;
        }
    }

    // The snow is optional: if the particle file gives no system, the card is shown without it.
    if (auto snow = engine::ParticleSystem::create("particle/snow.plist")) {
        addChild(snow);
    }

    auto title = engine::Label::createWithTTF("NORRIK", kTitleFont, 96);
    title->setAnchorPoint({0.5f, 0.5f});
    // Heights are fractions of the screen: at 640 the title sits at about 371, the subtitle at 269
    // and the prompt at 192.
    title->setPosition(size.width * 0.5f, size.height * 0.58f);
    title->setTextColor(engine::Color4B(0xff, 0xff, 0xff, 255));
    title->enableOutline(engine::Color4B(0xd7, 0x26, 0x3d, 255), 4);
    addChild(title);

    auto subtitle = engine::Label::createWithTTF("A Christmas-night platformer", kTextFont, 28);
    subtitle->setAnchorPoint({0.5f, 0.5f});
    subtitle->setPosition(size.width * 0.5f, size.height * 0.42f);
    subtitle->setTextColor(engine::Color4B(0xff, 0xd1, 0x66, 255));
    addChild(subtitle);
}
