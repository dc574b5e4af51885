/*
 * Plays the title sequence and then leads to offline play, the account login and the settings. The
 * sequence runs on timed actions, and the settings corner is built only after a delay, so its
 * members are null until then. Opening the settings swaps the settings button for a close button
 * and a row of switches. The effects, music and fullscreen switches are each two buttons at one
 * place, of which one shows. The GO button and a successful login both end in goOffline, which
 * puts the round map over this screen; whether an account session exists at that moment decides
 * where the progress is kept.
 */
#include "menus/start_screen.h"

#include <algorithm>

#include "controller/game_controller.h"
#include "core/sound_effect_helper.h"
#include "core/string_in_game.h"
#include "engine/actions/actions_instant.h"
#include "engine/actions/actions_interval.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/event_listener.h"
#include "engine/io/user_default.h"
#include "engine/platform/application.h"
#include "engine/platform/system.h"
#include "engine/scene/director.h"
#include "engine/sprites/layer_color.h"
#include "engine/sprites/sprite.h"
#include "engine/text/label.h"
#include "menus/about_panel.h"
#include "menus/account_login_screen.h"
#include "menus/controls_panel.h"
#include "menus/round_map.h"
#include "services/account_client.h"
#include "ui/back_key.h"
#include "ui/capture_screen.h"
#include "ui/dialog_frame.h"
#include "ui/picture_button.h"
#include <SDL.h>

namespace {

// The GO button turns about this point of its picture as it swings up into place.
constexpr float kGoPivotX = 66;
constexpr float kGoPivotY = 74;
constexpr float kCornerMargin = 20;
constexpr const char* kAccountLogo = "ResourceCommon/korvex_logo_2.png";

// Reads as windowed while there is no application object.
bool isFullscreen()
{
    const engine::Application* app = engine::Application::getInstance();
    return app && app->isFullscreen();
}

// The centre anchor matters to the callers: their layout sums add half a button's size to reach a
// margin.
engine::RefPtr<PictureButton> twoFrameButton(const char* normal, const char* pressed)
{
    auto button = PictureButton::create();
    button->initWithTwoPath(normal, pressed);
    button->setAnchorPoint({0.5f, 0.5f});
    return button;
}

} // namespace

engine::RefPtr<StartScreen> StartScreen::create()
{
    auto screen = engine::makeRef<StartScreen>();
    screen->initWith();
    return screen;
}

bool StartScreen::initWith()
{
    // Built once: a second call would stack a second title sequence over the first.
    if (goButton_) return false;
    const engine::Size visible = engine::Director::getInstance().getVisibleSize();
    // Set before anything is added, because the GO button and the settings corner take the
    // screen's width from the content size.
    setContentSize(visible);
    addBackground(visible);
    addNorrik(visible);
    addLogo(visible);
    addGoButton();
    // Back first closes open settings and only otherwise asks about quitting. The null check
    // covers the time before the settings corner has been built.
    listenForBack(this, [this] {
        if (closeButton_ && closeButton_->isVisible()) openSettings(false);
        else confirmQuit();
    });
    runAction(engine::Sequence::create(
        {engine::DelayTime::create(kSettingsDelay), engine::CallFunc::create([this] { createBtSetting(); })}));
    return true;
}

void StartScreen::addBackground(const engine::Size& visible)
{
    auto back = engine::Sprite::create("norrik_back/norrik_menu_back.png");
    back->setAnchorPoint({0.5f, 1});
    back->setPosition(visible.width * 0.5f, visible.height);
    const engine::Size size = back->getContentSize();
    if (size.width > 0 && size.height > 0)
        back->setScale(std::max(visible.width / size.width, visible.height / size.height));
    addChild(back, -1);
}

// The figure starts 100 to the right of and 80 above its place, invisible and slightly small, and
// slides in while it fades and grows. It is at rest 0.8 seconds after the start.
void StartScreen::addNorrik(const engine::Size& visible)
{
    const engine::Vec2 target(visible.width * 0.5f + 120, visible.height - 329);
    auto norrik = engine::Sprite::create("norrik_back/norrik_menu_back2.png");
    norrik->setAnchorPoint({0.5f, 0.5f});
    norrik->setPosition(target.x + 100, target.y + 80);
    norrik->setOpacity(0);
    norrik->setScale(0.9f);
    norrik->runAction(engine::Sequence::create(
        {engine::DelayTime::create(0.2f), SoundEffectHelper::shareSoundEffectHelper()->callFuncPlay_hohoho(),
         engine::Spawn::create({engine::ScaleTo::create(0.6f, 1.0f), engine::FadeIn::create(0.6f),
                                engine::MoveTo::create(0.6f, target)})}));
    addChild(norrik);
}

void StartScreen::addLogo(const engine::Size& visible)
{
    auto logo = engine::Sprite::create("norrik_back/norrik_menu_logo.png");
    logo->setAnchorPoint({0.5f, 0.5f});
    logo->setPosition(visible.width * 0.5f - 314, visible.height - 253);
    logo->setCascadeOpacityEnabled(true);
    logo->setOpacity(0);
    logo->setScale(1.6f);
    // Waits until the figure has long settled, then drops from 1.6 times its size onto the
    // background. With z -1 it stays behind the figure.
    logo->runAction(engine::Sequence::create(
        {engine::DelayTime::create(2.4f), SoundEffectHelper::shareSoundEffectHelper()->callFuncPlay_whatoutsanta(),
         engine::Spawn::create({engine::FadeIn::create(0.2f), engine::ScaleTo::create(0.2f, 1.0f)})}));
    addChild(logo, -1);
}

void StartScreen::addGoButton()
{
    auto go = PictureButton::create();
    go->initWithTwoPath("menu_bt_01.png", "menu_bt_02.png");
    go->addTextNoelStyle("GO !!!", "offline_icon.png");
    go->marginBottom = 0;
    go->callbackClick = [this](Button*) { clickOffline(); };
    addChild(go);
    // A non-null goButton_ is also the mark by which initWith knows that the screen is built.
    goButton_ = go.get();
    createActionForBt(goButton_, 0, 0, 10);
}

// Swings a button up from below the screen and leaves it bobbing. The extra delay is added to the
// common 3 seconds, and dx and dy shift the resting place. With dy 10 the pivot comes to rest at
// height 74, which puts the picture's bottom edge exactly on the screen's.
void StartScreen::createActionForBt(PictureButton* button, float extraDelay, float dx, float dy)
{
    const float w = button->getContentSize().width;
    const float h = button->getContentSize().height;
    // A button without a size would divide by zero in the anchor below; it is left where it is,
    // without the entrance.
    if (w <= 0 || h <= 0) return;
    const float screenWidth = getContentSize().width;
    // Anchors are fractions of the size, so the pivot's points are divided by it. Position and
    // rotation then both refer to the pivot.
    button->setAnchorPoint({kGoPivotX / w, kGoPivotY / h});
    // Converts the wished centre of the button into the pivot's x. On a screen 1280 wide a button
    // of 300 is centred at 217.6, so the pivot goes to 133.6. The minimum of 150 keeps the button
    // off the left edge on narrow screens.
    const float x = std::max(screenWidth * 0.17f, 150.0f) + kGoPivotX - w * 0.5f + dx;
    // Lying on its side below the screen's bottom edge until it swings up.
    button->setPosition(x, kGoPivotX - w);
    button->setRotation(-90);
    engine::Node* target = button;
    button->runAction(engine::Sequence::create(
        {engine::DelayTime::create(extraDelay + 3),
         SoundEffectHelper::shareSoundEffectHelper()->callFuncPlay_magical_stars(),
         engine::Spawn::create(
             {engine::MoveTo::create(0.6f, engine::Vec2(x, kGoPivotY + dy - 10)), engine::RotateTo::create(0.6f, 0)}),
         engine::CallFunc::create([target] {
             // An endless action cannot be a step of a sequence, so the sequence's last step
             // starts it separately. Up 5 and down 5 cancel out, and the button keeps its height.
             target->runAction(engine::RepeatForever::create(
                 engine::Sequence::create({engine::MoveBy::create(1.2f, engine::Vec2(0, 5)),
                                           engine::MoveBy::create(0.7f, engine::Vec2(0, -5))})));
         })}));
}

void StartScreen::clickOffline()
{
    // Offline play keeps the progress in the local file, never with an account.
    account::AccountClient::GetInstance()->clearSession();
    goOffline();
}

// Also the way on after a login, despite its name: it leaves the session untouched, and the map
// then works with the account. Returns null when there is no game controller; otherwise the
// pointer is borrowed from the UI node, which owns the map.
RoundMap* StartScreen::goOffline()
{
    GameController* controller = GameController::getInstance();
    if (!controller) return nullptr;
    auto map = engine::makeRef<RoundMap>();
    map->initWith(this);
    controller->getUINode()->addChild(map);
    // Runs on the hub node because this screen is paused while the map is open, and an action of
    // its own would wait until the map closes.
    controller->getHubNode()->runAction(
        engine::Sequence::create({engine::DelayTime::create(0.5f), engine::CallFunc::create([] {
                                      SoundEffectHelper::shareSoundEffectHelper()->playMusicBackGround(kMenuMusic);
                                  })}));
    return map.get();
}

// Builds the corner from right to left, each switch placed from its neighbour, so the order of the
// blocks matters. With the corner at x 1220 and buttons 80 wide, effects stand at 1120 and music
// at 1020.
void StartScreen::createBtSetting()
{
    // The corner is built once; a second call would stack a second set of buttons over the first.
    if (settingsButton_) return;
    const float screenWidth = getContentSize().width;
    SoundEffectHelper* sound = SoundEffectHelper::shareSoundEffectHelper();

    auto close = twoFrameButton("bt_1.png", "bt_1b.png");
    const engine::Size closeSize = close->getContentSize();
    const engine::Vec2 corner(screenWidth - kCornerMargin - closeSize.width * 0.5f,
                              closeSize.height * 0.5f + kCornerMargin);
    // Close and settings share the corner, so a second tap on the same spot undoes the first.
    close->setPosition(corner);
    close->setVisible(false);
    close->callbackClick = [this](Button*) { openSettings(false); };
    addChild(close);
    closeButton_ = close.get();

    auto settings = twoFrameButton("bt_2.png", "bt_2b.png");
    settings->setPosition(corner);
    settings->setCascadeOpacityEnabled(true);
    settings->setOpacity(0);
    settings->runAction(engine::FadeIn::create(0.2f));
    settings->callbackClick = [this](Button*) {
        openSettings(true);
        SoundEffectHelper::shareSoundEffectHelper()->playMusicBackGround(kMenuMusic);
    };
    addChild(settings);
    settingsButton_ = settings.get();

    auto group = engine::Node::create();
    // One parent for the whole row lets openSettings show or hide all switches at once.
    group->setVisible(false);
    addChild(group);
    switchGroup_ = group.get();

    auto effectsOff = twoFrameButton("bt_4c.png", "bt_4b.png");
    effectsOff->setPosition(corner.x - effectsOff->getContentSize().width - kCornerMargin, corner.y);
    auto effectsOn = twoFrameButton("bt_4.png", "bt_4b.png");
    effectsOn->setPosition(effectsOff->getPosition());
    auto musicOff = twoFrameButton("bt_3c.png", "bt_3b.png");
    musicOff->setPosition(effectsOff->getPositionX() - musicOff->getContentSize().width - kCornerMargin, corner.y);
    auto musicOn = twoFrameButton("bt_3.png", "bt_3b.png");
    musicOn->setPosition(musicOff->getPosition());
    // The button shows the present state and a tap leaves it: the one named on is visible while
    // effects play, and tapping it turns them off. The music pair works the same way.
    effectsOn->callbackClick = [this](Button*) {
        SoundEffectHelper::shareSoundEffectHelper()->setEnableEffect(false);
        showEffectsSwitch(false);
    };
    effectsOff->callbackClick = [this](Button*) {
        SoundEffectHelper::shareSoundEffectHelper()->setEnableEffect(true);
        showEffectsSwitch(true);
    };
    musicOn->callbackClick = [this](Button*) {
        SoundEffectHelper::shareSoundEffectHelper()->setEnableBack(false);
        showMusicSwitch(false);
    };
    musicOff->callbackClick = [this](Button*) {
        SoundEffectHelper::shareSoundEffectHelper()->setEnableBack(true);
        showMusicSwitch(true);
    };
    for (auto* button : {effectsOff.get(), effectsOn.get(), musicOff.get(), musicOn.get()})
        switchGroup_->addChild(button);
    effectsOn_ = effectsOn.get();
    effectsOff_ = effectsOff.get();
    musicOn_ = musicOn.get();
    musicOff_ = musicOff.get();
    // The helper's settings decide the first look; until here both buttons of each pair are
    // visible.
    showEffectsSwitch(sound->isEnableEffect());
    showMusicSwitch(sound->isEnableBack());
    // Has to run before the controls button is placed, which reads its x from fullscreenButton_.
    addFullscreenSwitch({musicOff->getPositionX() - musicOff->getContentSize().width - kCornerMargin, corner.y});
    auto controls = twoFrameButton("bt_6.png", "bt_6b.png");
    controls->setPosition(fullscreenButton_->getPositionX() - controls->getContentSize().width - kCornerMargin,
                          corner.y);
    controls->callbackClick = [this](Button*) { showControls(); };
    switchGroup_->addChild(controls);
    controlsButton_ = controls.get();

    auto language = twoFrameButton("bt_7.png", "bt_7b.png");
    language->setPosition(controls->getPositionX() - language->getContentSize().width - kCornerMargin, corner.y);
    language->callbackClick = [this](Button*) { switchLanguage(); };
    switchGroup_->addChild(language);
    languageButton_ = language.get();
    auto assist = twoFrameButton("bt_8.png", "bt_8b.png");
    assist->setPosition(language->getPositionX() - assist->getContentSize().width - kCornerMargin, corner.y);
    assist->setCascadeOpacityEnabled(true);
    assist->callbackClick = [this](Button*) {
        // Reads the stored value and not the button's look, so the two cannot disagree after a
        // tap. The flush writes the choice out at once instead of leaving it to a later save.
        const bool on = !RoundMap::isAssistOn();
        engine::UserDefault::getInstance().setBoolForKey(RoundMap::kAssistKey, on);
        engine::UserDefault::getInstance().flush();
        showAssistSwitch(on);
        if (GameController* controller = GameController::getInstance())
            controller->pushLog("%s", tr(on ? "Assist: three spare lives" : "Assist: off").c_str());
    };
    switchGroup_->addChild(assist);
    assistButton_ = assist.get();
    showAssistSwitch(RoundMap::isAssistOn());

    auto info = twoFrameButton("bt_i.png", "bt_ib.png");
    const engine::Size infoSize = info->getContentSize();
    // Sits above the corner button: with both 80 high that one spans 20 to 100 and this one starts
    // at 120. It belongs to the screen and not to the switch group, so it stays visible whether
    // the settings are open or closed.
    info->setPosition(screenWidth - kCornerMargin - infoSize.width * 0.5f,
                      infoSize.height * 0.5f + 40 + infoSize.height);
    info->callbackClick = [this](Button*) { showCredits(); };
    addChild(info);
    infoButton_ = info.get();

    // The account button sits left of the settings button and shows and hides with it.
    auto logo = engine::Sprite::create(kAccountLogo);
    auto lit = engine::Sprite::create(kAccountLogo);
    lit->setBlendFunc(engine::BlendFunc::ADDITIVE);
    lit->setOpacity(100);
    auto account = PictureButton::create();
    account->initWithTwoPath2(logo.get(), lit.get());
    account->setAnchorPoint({1, 0});
    // Relative to the settings button's lower left corner: the right edge ends one margin to the
    // left of it, with the bottoms level.
    account->setPosition(-kCornerMargin, 0);
    account->callbackClick = [this](Button*) { openAccountLogin(); };
    settingsButton_->addChild(account);
    accountButton_ = account.get();
}

// Puts the login form in the middle of the screen over a dimmed backdrop. An earlier session is
// dropped first, so leaving the form without logging in does not keep the old account. Needs the
// settings corner, since it closes the settings on the way. Returns null without a controller,
// otherwise a pointer borrowed from the UI node.
AccountLoginScreen* StartScreen::openAccountLogin()
{
    GameController* controller = GameController::getInstance();
    if (!controller) return nullptr;
    openSettings(false);
    account::AccountClient::GetInstance()->clearSession();
    auto login = engine::makeRef<AccountLoginScreen>();
    login->initWith();
    const engine::Size visible = engine::Director::getInstance().getVisibleSize();
    const engine::Size size = login->getContentSize();
    login->setPosition((visible.width - size.width) * 0.5f, (visible.height - size.height) * 0.5f);
    auto backdrop = engine::LayerColor::create(engine::Color4B(0, 0, 0, 100), visible.width, visible.height);
    // The backdrop is a child of the form and so starts at the form's corner. Negating the form's
    // position moves it back to the screen's origin: a form at (340, 110) needs (-340, -110). As a
    // child it also goes away together with the form.
    backdrop->setPosition(-login->getPosition());
    login->addChild(backdrop, -1);
    login->callbackSuccess = [this](AccountLoginScreen* done) {
        done->removeFromParent();
        // The session from the login is still there at this point, so the map opens with the
        // account's progress.
        goOffline();
    };
    controller->getUINode()->addChild(login);
    return login.get();
}

void StartScreen::switchLanguage()
{
    StringInGame* strings = StringInGame::sharedStringInGame();
    // Toggles between two languages; any value other than English leads back to English.
    const int32_t next =
        strings->getLanguage() == StringInGame::kEnglish ? StringInGame::kVietnamese : StringInGame::kEnglish;
    strings->setLanguage(next);
    engine::UserDefault::getInstance().setStringForKey(StringInGame::kLanguageKey, StringInGame::languageCode(next));
    engine::UserDefault::getInstance().flush();
    // Every other screen is built afresh when it opens; this one says the new word at once.
    for (engine::Node* child : goButton_->getChildren())
        if (auto* caption = dynamic_cast<engine::Label*>(child)) caption->setString(tr("GO !!!"));
    if (GameController* controller = GameController::getInstance())
        controller->pushLog("%s", next == StringInGame::kEnglish ? "English" : "Tiếng Việt");
}

// Unlike the paired switches this is a single button, dimmed while the assist is off. It changes
// the look only; the stored setting is the caller's job.
void StartScreen::showAssistSwitch(bool on) { assistButton_->setOpacity(on ? 255 : 110); }

// Valid only once createBtSetting has run, because the members are used without a check. The back
// key tests closeButton_ for that reason, and the other callers are buttons of the corner itself.
void StartScreen::openSettings(bool open)
{
    settingsButton_->setVisible(!open);
    closeButton_->setVisible(open);
    switchGroup_->setVisible(open);
    // The switch hears no change while the round map pauses this screen.
    if (open) showFullscreenSwitch(isFullscreen());
}

// Both buttons get the same position and showFullscreenSwitch leaves one visible. Needs
// switchGroup_ to exist, as it adds them there.
void StartScreen::addFullscreenSwitch(engine::Vec2 position)
{
    auto fullscreen = twoFrameButton("bt_5.png", "bt_5b.png");
    fullscreen->setPosition(position);
    fullscreen->callbackClick = [this](Button*) { setFullscreen(true); };
    auto windowed = twoFrameButton("bt_5c.png", "bt_5b.png");
    windowed->setPosition(position);
    windowed->callbackClick = [this](Button*) { setFullscreen(false); };
    switchGroup_->addChild(fullscreen);
    switchGroup_->addChild(windowed);
    fullscreenButton_ = fullscreen.get();
    windowedButton_ = windowed.get();
    showFullscreenSwitch(isFullscreen());
    // F11 and Alt+Enter switch behind the corner's back, also while it is open.
    auto follow =
        engine::EventListenerCustom::create(engine::Application::kFullscreenChangedEvent,
                                            [this](engine::EventCustom*) { showFullscreenSwitch(isFullscreen()); });
    // Bound to this node, the listener is paused along with it, which is why openSettings reads
    // the state again.
    engine::Director::getInstance().getEventDispatcher()->addEventListenerWithSceneGraphPriority(follow, this);
}

void StartScreen::setFullscreen(bool fullscreen)
{
    if (engine::Application* app = engine::Application::getInstance()) app->setFullscreen(fullscreen);
    // The switch shows what the window did, which is not always what was asked.
    showFullscreenSwitch(isFullscreen());
}

void StartScreen::showFullscreenSwitch(bool fullscreen)
{
    fullscreenButton_->setVisible(!fullscreen);
    windowedButton_->setVisible(fullscreen);
}

// Changes the look only; the click handlers tell the sound helper first.
void StartScreen::showMusicSwitch(bool on)
{
    musicOn_->setVisible(on);
    musicOff_->setVisible(!on);
}

void StartScreen::showEffectsSwitch(bool on)
{
    effectsOn_->setVisible(on);
    effectsOff_->setVisible(!on);
}

// The picture of the screen arrives through a callback, and the dialog is built there with it as
// background. The callback captures nothing of this screen and looks the controller up itself, so
// it does not rely on this object still existing. NO removes just the dialog.
void StartScreen::confirmQuit()
{
    CaptureScreen::create([](engine::Texture2D* screen) {
        GameController* controller = GameController::getInstance();
        if (!controller) return;
        auto dialog = engine::makeRef<DialogFrame>();
        dialog->initWith();
        dialog->setTitle("Quit Game")
            ->setCenterDirectorAddBack(screen, true)
            ->setText("Leave Norrik now?", 0.45f, 28)
            ->createBt(
                "NO", BT_LEFT, BT_COLOR_GREEN, [](DialogFrame* d) { d->removeFromParent(); }, 0)
            ->createBt(
                "YES", BT_RIGHT, BT_COLOR_GREEN,
                // The same way out as closing the window, so the game saves and stops as then.
                [](DialogFrame*) { engine::requestQuit(); }, 0);
        controller->getUINode()->addChild(dialog);
    });
}

// Same pattern as the quit dialog: the panel opens once the captured picture is there to stand
// behind it.
void StartScreen::showCredits()
{
    CaptureScreen::create([](engine::Texture2D* screen) { showAboutPanel(screen); });
}

void StartScreen::showControls()
{
    CaptureScreen::create([](engine::Texture2D* screen) { ControlsPanel::show(screen); });
}
