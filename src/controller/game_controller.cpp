/*
 * Builds the screen layers, publishes itself as the shared instance and drives play time, notices
 * and the return to the foreground. A ping answer stores the server's time, starts the per-frame
 * update and raises willSave_; the next update that passes its time checks counts the play time,
 * clears the flag and uploads the summary and the data file. Notices pass through a queue: one is
 * put on the notification layer while the others wait, and the end of its action brings in the
 * next. init must run before the rest is used, since it creates the layers, the player object and
 * the ads helper.
 */
#include "controller/game_controller.h"

#include <cstdarg>
#include <cstdio>
#include <memory>

#include "core/sound_effect_helper.h"
#include "core/utilities.h"
#include "data/dictionary.h"
#include "engine/actions/actions_instant.h"
#include "engine/actions/actions_interval.h"
#include "engine/log.h"
#include "engine/net/http_client.h"
#include "engine/scene/director.h"
#include "engine/sprites/scale9_sprite.h"
#include "engine/text/label.h"
#include "net/game_socket.h"
#include "net/my_char.h"
#include "services/ads_helper.h"
#include "ui/loading_node.h"

namespace {

// A plain pointer that holds no reference: whoever created the controller keeps it alive, and the
// destructor clears the pointer.
GameController* sharedInstance = nullptr;

constexpr size_t kNoticeBufferSize = 102400;
constexpr const char* kNoticeFont = "fonts/myriadprobold.ttf";
constexpr float kNoticeFontSize = 26;
constexpr int32_t kLoadingZOrder = 9999;
constexpr int64_t kServerTimeMaxAgeMs = 120000;

// Formats into the notice buffer; a text that does not fit is cut, and a buffer that cannot be
// had gives an empty text.
std::string formatNotice(const char* format, va_list args)
{
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kNoticeBufferSize]);
    if (!buffer) return {};
    // At most 102399 bytes of text are kept, followed by the terminating zero that the conversion
    // to a string relies on.
    std::vsnprintf(buffer.get(), kNoticeBufferSize, format, args);
    return buffer.get();
}

engine::RefPtr<engine::Label> makeNoticeLabel(const std::string& text)
{
    auto label = engine::Label::createWithTTF(text, kNoticeFont, kNoticeFontSize, engine::Size(0, 0),
                                              engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    label->setAnchorPoint({0.5f, 0.5f});
    return label;
}

} // namespace

engine::RefPtr<GameController> GameController::create() { return engine::createWith<GameController>(); }

GameController::GameController() = default;

bool GameController::init()
{
    const engine::Size visible = engine::Director::getInstance().getVisibleSize();
    setContentSize(visible);

    engine::HttpClient& http = engine::HttpClient::getInstance();
    http.setTimeoutForConnect(120);
    http.setTimeoutForRead(60);

    uiNode_ = makeLayer();
    hubNode_ = makeLayer();
    notificationNode_ = makeLayer();

    gameDefine_ = engine::makeRef<GameDefine>();
    myChar_ = MyChar::create();
    // The manager is shared and may outlive this controller, while the sender captures this; the
    // destructor therefore takes the sender out again.
    HttpRequestManager::shareHttpRequestManager()->setSocketSender(
        [this](const std::string& url, const std::string& requestData) {
            return sendTunnelledRequest(url, requestData);
        });

    auto ads = AdsHelper::create();
    hubNode_->addChild(ads);
    // Only a plain pointer is kept, as the hub layer holds the helper from here on.
    adsHelper_ = ads.get();
    return true;
}

engine::Node* GameController::makeLayer()
{
    auto layer = engine::Node::create();
    layer->setContentSize(getContentSize());
    addChild(layer);
    return layer.get();
}

GameController::~GameController()
{
    // Closing the session comes first, while the user data and the request manager's sender are
    // still in place.
    logOut();
    HttpRequestManager::shareHttpRequestManager()->setSocketSender(nullptr);
    delete dataUser_;
    dataUser_ = nullptr;
    // A controller that has already been replaced through setInstance must not clear the pointers
    // of its successor.
    if (sharedInstance == this) {
        sharedInstance = nullptr;
        GameHub::setGameHub(nullptr);
    }
}

// Sets both ways of reaching the controller together, so getInstance and GameHub name the same
// object.
void GameController::setInstance(GameController* controller)
{
    sharedInstance = controller;
    GameHub::setGameHub(controller);
}

GameController* GameController::getInstance() { return sharedInstance; }

void GameController::increaseLoading()
{
    ++countLoading_;
    engine::log("increaseLoading_countLoading = %d", countLoading_);
    needLayoutLoading();
}

void GameController::decreaseLoading()
{
    --countLoading_;
    // Kept word for word: the log is read for this line when the busy indicator sticks.
    engine::log("decreaseLoading_countLoading = %d", countLoading_);
    needLayoutLoading();
}

// Brings the indicator in line with the counter. The node is created at the first need and
// afterwards only hidden and shown, so nested requests share it: after two increases and one
// decrease the count is 1 and it stays visible.
void GameController::needLayoutLoading()
{
    if (countLoading_ < 0) {
        // Without this reset one surplus decrease would leave -1, and the next increase would
        // reach only 0 and show nothing.
        countLoading_ = 0;
        engine::log("Error log: [countLoading < 0]");
    }
    if (countLoading_ > 0) {
        if (loadingNode_ == nullptr) {
            auto loading = engine::makeRef<LoadingNode>();
            loading->initWith();
            hubNode_->addChild(loading, kLoadingZOrder);
            loadingNode_ = loading.get();
        } else {
            loadingNode_->setVisible(true);
        }
    } else if (loadingNode_ != nullptr) {
        loadingNode_->setVisible(false);
    }
}

// Shows a notice now or queues it. The follow-up call is placed after a finite action, so when two
// notices come together the second waits in the queue until the first has played out. An action
// that is not finite gets no follow-up and so does not release the queue; give notices an action
// that ends.
void GameController::runOnNotificationNode(engine::Node* node, engine::Action* action)
{
    auto* finite = dynamic_cast<engine::FiniteTimeAction*>(action);
    engine::RefPtr<engine::FiniteTimeAction> then = engine::CallFunc::create([this] { checkRunOnNotification(); });
    if (finite) {
        node->runAction(engine::Sequence::create({engine::RefPtr<engine::FiniteTimeAction>::share(finite), then}));
    } else {
        node->runAction(action);
    }
    if (!notificationNode_->getChildren().empty()) {
        pendingNotifications_.push_back(engine::RefPtr<engine::Node>::share(node));
    } else {
        notificationNode_->addChild(node);
    }
}

void GameController::checkRunOnNotification()
{
    if (pendingNotifications_.empty()) return;
    // The local reference keeps the notice alive between leaving the queue and joining the layer.
    engine::RefPtr<engine::Node> next = pendingNotifications_.front();
    pendingNotifications_.pop_front();
    notificationNode_->addChild(next);
}

// Centred, 30 units in from the layer's height: a layer of 480 by 800 gives (240, 770).
engine::Vec2 GameController::noticePosition() const
{
    const engine::Size layer = notificationNode_->getContentSize();
    return {layer.width * 0.5f, layer.height - 30};
}

void GameController::pushLogError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = formatNotice(format, args);
    va_end(args);
    // The finished text goes in as an argument, not as the format, so a percent sign in it is not
    // interpreted a second time.
    engine::log("%s", text.c_str());

    auto label = makeNoticeLabel(text);
    label->setPosition(noticePosition());
    label->enableOutline(engine::Color4B(0, 0, 0, 255), 2);
    label->setAdditionalKerning(-4);
    label->setColor(engine::Color3B{255, 77, 30});
    label->setOpacity(0);
    label->setScale(1.6f);
    auto action = engine::Sequence::create({
        engine::Spawn::create({engine::FadeIn::create(0.2f), engine::ScaleTo::create(0.2f, 1.0f)}),
        engine::DelayTime::create(3.0f),
        engine::FadeOut::create(0.2f),
        engine::RemoveSelf::create(),
    });
    runOnNotificationNode(label, action);
}

void GameController::pushLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = formatNotice(format, args);
    va_end(args);
    engine::log("%s", text.c_str());

    auto container = engine::Node::create();
    container->setPosition(noticePosition());
    // The fades below run on the container alone; the label and its background follow only because
    // opacity cascades.
    container->setCascadeOpacityEnabled(true);

    auto label = makeNoticeLabel(text);
    label->setPosition(0, -4);
    label->setColor(engine::Color3B::WHITE);

    auto back = engine::Scale9Sprite::create("ResourceCommon/back_noti.png", engine::Rect(77, 20, 1, 1));
    // The background follows the text's width: a label 200 wide gets one of 254, which leaves 27
    // on each side.
    back->setContentSize(engine::Size(label->getContentSize().width + 54, 40));
    back->setAnchorPoint({0.5f, 0.5f});
    back->setPosition(0, 0);

    container->addChild(back);
    container->addChild(label);
    container->setOpacity(0);
    auto action = engine::Sequence::create({
        engine::FadeIn::create(0.1f),
        engine::DelayTime::create(3.0f),
        engine::FadeOut::create(0.2f),
        engine::RemoveSelf::create(),
    });
    runOnNotificationNode(container, action);
}

void GameController::onPingAnswer(int64_t serverTimeMs)
{
    timeServer_ = serverTimeMs;
    if (timeCurrent_ == -1) timeCurrent_ = serverTimeMs;
    willSave_ = true;
    // Only the first answer starts the clock; later ones must not move tickStamp_, or the time
    // since the last frame would be lost.
    if (tickStamp_ == -1) {
        tickStamp_ = Utilities::getCurrentMicroseconds();
        scheduleUpdateWithPriority(0);
    }
}

void GameController::update(float) { calculatorTime(); }

// Adds the time since the last counted frame to the play time. It needs loaded user data, a socket
// and a server time no older than two minutes. An early return leaves tickStamp_ alone, so the gap
// is added in one piece once the checks pass again.
void GameController::calculatorTime()
{
    if (dataUser_ == nullptr || socket_ == nullptr) return;
    if (timeCurrent_ == -1 || timeServer_ == -1) return;
    // Used as milliseconds whatever the function's name says: it is compared directly with the
    // server's time and with a limit in milliseconds.
    const int64_t now = Utilities::getCurrentMicroseconds();
    if (!(now > timeServer_ && now > timeCurrent_)) return;
    if (now - timeServer_ > kServerTimeMaxAgeMs) return;
    if (now > tickStamp_) {
        timePlayed_ += now - tickStamp_;
        tickStamp_ = now;
    }
    timeCurrent_ = now;
    processTime();
}

void GameController::processTime()
{
    // One raised flag gives one round of uploads, however many frames follow; a ping answer or
    // willBeSaveData raises it again.
    if (!willSave_) return;
    willSave_ = false;
    update_data_to_server();
    saveGameToServer();
}

void GameController::loadGame(base::Dictionary* dictionary)
{
    // The times come from the server's copy of the player's file: one that cannot be a time is
    // dropped, so the clock arithmetic below never meets it.
    timeCurrent_ = dictionary->getLongLongForKey("t_c", -1);
    timeServer_ = dictionary->getLongLongForKey("t_s", -1);
    timePlayed_ = dictionary->getLongLongForKey("t_tp", 0);
    if (!isPlausibleServerTime(timeCurrent_)) timeCurrent_ = -1;
    if (!isPlausibleServerTime(timeServer_)) timeServer_ = -1;
    // The limit is the span between the two accepted server times, 6311433600000 ms, so a longer
    // play time cannot be genuine.
    if (timePlayed_ < 0 || timePlayed_ > kLatestServerTimeMs - kEarliestServerTimeMs) {
        engine::log("loadGame: an impossible play time is ignored");
        timePlayed_ = 0;
    }
}

// Writes the same three keys that loadGame reads; a key changed in one has to change in the other.
void GameController::saveGame(base::Dictionary* dictionary) const
{
    dictionary->setLongLongForKey("t_c", timeCurrent_);
    dictionary->setLongLongForKey("t_s", timeServer_);
    dictionary->setLongLongForKey("t_tp", timePlayed_);
}

// Takes ownership of the dictionary and deletes the previous one, so pointers got earlier from
// getDataUser end here. Null just drops the data. Passing the current dictionary must do nothing,
// or it would be deleted and then kept.
void GameController::setDataUser(base::Dictionary* dictionary)
{
    if (dictionary == dataUser_) return;
    delete dataUser_;
    dataUser_ = dictionary;
}

void GameController::logOut()
{
    // The name goes first, so whatever runs while the socket is being closed already finds
    // isLogin() false.
    userRegister_ = std::string();
    clearSocket();
}

void GameController::forcePing()
{
    if (socket_ != nullptr) socket_->ping();
}

void GameController::setGameDefine(GameDefine* define)
{
    if (define == gameDefine_.get()) return;
    gameDefine_ = engine::RefPtr<GameDefine>::share(define);
}

void GameController::setLuaLogic(engine::Ref* logic)
{
    if (logic == luaLogic_.get()) return;
    luaLogic_ = engine::RefPtr<engine::Ref>::share(logic);
}

void GameController::httpRequest(engine::Node* node, HttpCallback callback, const std::string& url,
                                 const std::string& tag, const std::string& requestData, bool throughSocket,
                                 bool loading)
{
    HttpRequestManager::shareHttpRequestManager()->httpRequest(node, std::move(callback), url, tag, requestData,
                                                               throughSocket, loading);
}

// The three ad calls use adsHelper_ directly and need init to have run.
void GameController::setEnableAds(bool enable) { adsHelper_->setEnableAds(enable); }

void GameController::showAds() { adsHelper_->showAds(); }

void GameController::hideAds() { adsHelper_->hideAds(); }

void GameController::applicationWillEnterForeground()
{
    // Restarts the count from now, so the time spent in the background is not added as play time.
    if (tickStamp_ != -1) tickStamp_ = Utilities::getCurrentMicroseconds();
    // For a logged-in player the notice and the music wait for versionCheckFinished. Coming back
    // again while that check is open starts no second one and goes straight to the notice below.
    if (!versionChecking_ && isLogin()) {
        versionChecking_ = true;
        checkConnection();
        return;
    }
    // A player who never logged in to the game server plays on at once, and is still told of a
    // newer version when the answer comes.
    if (!versionChecking_ && !isLogin()) {
        quietVersionCheck_ = true;
        checkConnection();
    }
    NotificationManager::shareNotificationManager()->postNotification(NOTIFY_ENTER_FOREGROUND);
    SoundEffectHelper::shareSoundEffectHelper()->resumeBackgroundMusic();
}

void GameController::versionCheckFinished()
{
    // Cleared before the notice goes out, so a listener that asks isVersionChecking() gets false.
    versionChecking_ = false;
    NotificationManager::shareNotificationManager()->postNotification(NOTIFY_ENTER_FOREGROUND);
    SoundEffectHelper::shareSoundEffectHelper()->resumeBackgroundMusic();
}
