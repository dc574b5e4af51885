/*
 * Brings the game up and carries it through trips to the background. Launch fixes the design size
 * and the window, then tests the atlas and the font, and gives up with a message if either is
 * unusable. Keys, language, Facebook, credentials and the account service are set up next, and
 * goLogin comes last because it builds the first screen on top of them. Later pauses and returns
 * are gated by active_.
 */
#include "app/app_delegate.h"

#include "controller/game_controller.h"
#include "core/native_adapter.h"
#include "core/notification_manager.h"
#include "core/resource_map_editor.h"
#include "core/sound_effect_helper.h"
#include "core/string_in_game.h"
#include "engine/audio/audio_engine.h"
#include "engine/input/key_map.h"
#include "engine/io/user_default.h"
#include "engine/log.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/text/label.h"
#include "menus/start_screen.h"
#include "platformer/level_session.h"
#include "services/account_client.h"
#include "services/facebook_device_dialog.h"
#include "services/secret_service_store.h"
#include "ui/key_bindings.h"

namespace {
// Used both as the director's design resolution and as the size the window is asked to open with,
// so the two agree unless the saved settings say otherwise.
constexpr float kDesignWidth = 960;
constexpr float kDesignHeight = 640;
constexpr const char* kGameFont = "fonts/myriadprobold.ttf";
} // namespace

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() = default;

void AppDelegate::initGLContextAttrs() { setGLContextAttrs({8, 8, 8, 8, 24, 8}); }

bool AppDelegate::applicationDidFinishLaunching()
{
    auto& director = engine::Director::getInstance();
    director.setDesignResolutionSize(kDesignWidth, kDesignHeight);
    // Every screen lays itself out once, for the area the window opens with; the window opens as
    // the player left it.
    if (!hasView())
        createWindow(engine::WindowSetup{"Norrik", static_cast<int>(kDesignWidth), static_cast<int>(kDesignHeight),
                                         true, &engine::UserDefault::getInstance()});

    // In seconds per frame, which makes sixty frames a second.
    director.setAnimationInterval(1.0f / 60);

    NativeAdapter::sharedNativeAdapter();
    // Decoded while the atlas loads and the menus show, so that the first round opens at once.
    LevelSession::prefetchBackgrounds();
    // Without the atlas every screen is blank and without buttons: better to stop and say why.
    std::string atlasError;
    if (!ResourceMapEditor::loadLevelSpriteFrameCache(&atlasError)) {
        showFatalError("Norrik cannot start", atlasError);
        return false;
    }
    // Without its font every label, round numbers included, is blank.
    std::string fontError;
    if (!engine::Label::canDrawWithFont(kGameFont, &fontError)) {
        showFatalError("Norrik cannot start",
                       std::string("The game's font ") + kGameFont + " cannot be used (" + fontError +
                           "). The game files may be damaged; reinstalling the game brings it back.");
        return false;
    }
    SoundEffectHelper::shareSoundEffectHelper();
    KeyBindings::load(engine::UserDefault::getInstance()).applyTo(engine::KeyMap::getInstance());
    // Has to come before goLogin: a screen lays itself out once, so the first one must already
    // find the chosen language.
    StringInGame::sharedStringInGame()->setLanguage(
        StringInGame::languageOfCode(engine::UserDefault::getInstance().getStringForKey(StringInGame::kLanguageKey)));
    installDesktopFacebook();
    CredentialStore::install(std::make_unique<SecretServiceCredentialStore>());
    // A development address in the settings points the account login at that service.
    account::AccountClient::GetInstance()->useLiveServer = account::URLs::BASE_DEV_SERVER().empty();
    goLogin();
    return true;
}

// Works both at launch, when no scene runs yet and the director is started with this one, and
// later, when the running scene is swapped for a fresh one with a new controller.
void AppDelegate::goLogin()
{
    auto& director = engine::Director::getInstance();
    auto scene = engine::Scene::create();
    if (engine::Scene* running = director.getRunningScene()) {
        // Emptied before the new controller exists, so the old screens and controller leave the
        // scene before the shared instance changes.
        running->removeAllChildren();
        director.replaceScene(scene);
    } else {
        director.runWithScene(scene);
    }

    auto controller = GameController::create();
    scene->addChild(controller);
    // Set before StartScreen is created, so anything that asks for GameController::getInstance()
    // while the screen is being built gets this controller and not the previous one.
    GameController::setInstance(controller.get());

    auto first = StartScreen::create();
    controller->getUINode()->addChild(first);
    // Needs the controller to show its message, hence the place at the end. Each later goLogin
    // tells the player again while the settings still report the trouble.
    tellAboutUnreadableSettings(*controller);
}

// A copy kept aside takes precedence, because its path is what the player needs to recover the
// settings. Without a copy, the player is warned only if changes are being kept off the file;
// otherwise nothing is shown.
void AppDelegate::tellAboutUnreadableSettings(GameController& controller)
{
    const auto& store = engine::UserDefault::getInstance();
    if (!store.getUnreadableCopyPath().empty())
        controller.pushLogError("Your settings and keys could not be read. They were kept aside as %s; the game "
                                "starts with its defaults.",
                                store.getUnreadableCopyPath().c_str());
    else if (store.isKeptOffFile())
        controller.pushLogError("Your settings and keys could not be read; changes made now will not be kept.");
}

void AppDelegate::applicationDidEnterBackground()
{
    // Makes a repeated call harmless: the animation, the music and the notification are touched
    // once per change of state.
    if (!active_) return;
    active_ = false;
    engine::log("applicationDidEnterBackground");
    engine::Director::getInstance().stopAnimation();
    engine::AudioEngine::getInstance().pauseBackgroundMusic();
    // Asked first so that going to the background does not reach for a manager that has not been
    // set up.
    if (NotificationManager::isHasInit())
        NotificationManager::shareNotificationManager()->postNotification(NOTIFY_ENTER_BACKGROUND);
}

void AppDelegate::applicationWillEnterForeground()
{
    // active_ starts out true, so a foreground event that arrives during launch, before any trip
    // to the background, does nothing.
    if (active_) return;
    active_ = true;
    engine::log("applicationWillEnterForeground");
    engine::Director::getInstance().startAnimation();
    // There is no controller until goLogin has run. When there is one, whatever else must resume
    // is left to it, as this method restarts only the animation.
    if (GameController* controller = GameController::getInstance()) controller->applicationWillEnterForeground();
}
