/*
 * Takes the player from a filled-in form to the success callback. A button checks its fields, puts
 * a handler on the shared account client and sends the request; the answer then either runs the
 * callback or shows a notice and leaves the form open. The Facebook way has one step more: the
 * plug-in answers first, its access token goes to the account service, and an unknown identity
 * opens a separate dialog. The client's handlers hold a bare pointer to the panel, so the
 * destructor clears them, and loading_ records whether the panel owes the controller a count of
 * the busy indicator.
 */
#include "menus/account_login_screen.h"

#include "controller/game_controller.h"
#include "core/game_settings.h"
#include "engine/actions/actions_instant.h"
#include "engine/input/event_dispatcher.h"
#include "engine/io/user_default.h"
#include "engine/log.h"
#include "engine/plugins/facebook_plugin.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/sprites/sprite.h"
#include "services/account_client.h"
#include "services/credential_store.h"
#include "ui/back_key.h"
#include "ui/node_visibility.h"
#include "ui/picture_button.h"
#include "ui/text_box_ex.h"

namespace {

// Both limits are compared with std::string::size(), so they count bytes: ten two-byte UTF-8
// characters already reach the upper limit.
constexpr size_t kShortestField = 3;
constexpr size_t kLongestField = 20;
const engine::Size kBoxSize(319, 40);
// The register face's boxes stand this far apart.
constexpr float kRegisterBoxStep = 52;
constexpr const char* kFacebookPermissions = "public_profile,user_friends";
// The Facebook button hangs this far below the panel's lower edge.
constexpr float kFacebookButtonDrop = 80;

constexpr const char* kUnreadableAnswerNotice =
    "The account service gave no usable answer. Check your connection and try again.";

void notice(const std::string& text)
{
    if (GameController* controller = GameController::getInstance()) controller->pushLog("%s", text.c_str());
}

// Centres the box across the frame at height y, so the frame must have its size before this is
// called.
engine::RefPtr<TextBoxEx> addBox(engine::Node* frame, const char* placeholder, float y, bool masked)
{
    auto box = TextBoxEx::create(kBoxSize);
    box->setAnchorPoint({0.5f, 0.5f});
    box->setPlaceHolder(placeholder);
    if (masked) box->setInputFlag(engine::EditBox::InputFlag::PASSWORD);
    box->setPosition(frame->getContentSize().width * 0.5f, y);
    frame->addChild(box);
    return box;
}

} // namespace

bool checkAccountField(const std::string& value, const char* label)
{
    // Both ends are allowed: 3 and 20 bytes pass, 2 and 21 do not.
    if (value.size() >= kShortestField && value.size() <= kLongestField) return true;
    GameController* controller = GameController::getInstance();
    // The value is refused even when there is no controller to tell the player why.
    if (!controller) return false;
    if (value.empty()) {
        controller->pushLog("Fill in %s", label);
    } else {
        controller->pushLog("%s length from %d to %d characters.", label, int(kShortestField), int(kLongestField));
    }
    return false;
}

void AccountLoginDialog::createTextBox()
{
    // The first box marks the work as done, so a second call adds no second set on top of the
    // first.
    if (nameBox_) return;
    const float height = getContentSize().height;
    // The reference returned by addBox ends with this statement. From then on the frame, as
    // parent, keeps the box alive, and the plain pointer is good only while the box stays its
    // child.
    nameBox_ = addBox(this, "Login name", height * 0.7f, false).get();
    passwordBox_ = addBox(this, "Password", height * 0.5f, true).get();
    // The two boxes name each other as next, so moving on from the last one leads back to the
    // first.
    nameBox_->setNextEditBox(passwordBox_);
    passwordBox_->setNextEditBox(nameBox_);
}

void AccountRegisterDialog::createTextBox()
{
    if (nameBox_) return;
    // The rows go down from here in equal steps: a frame 400 high puts them at 288, 236, 184 and
    // 132.
    const float top = getContentSize().height * 0.72f;
    nameBox_ = addBox(this, "Login name", top, false).get();
    passwordBox_ = addBox(this, "Password", top - kRegisterBoxStep, true).get();
    emailBox_ = addBox(this, "Email (Optional)", top - 2 * kRegisterBoxStep, false).get();
    referralBox_ = addBox(this, "Referral (Optional)", top - 3 * kRegisterBoxStep, false).get();
    nameBox_->setNextEditBox(passwordBox_);
    passwordBox_->setNextEditBox(emailBox_);
    emailBox_->setNextEditBox(referralBox_);
    // Closes the ring of four boxes, from the last back to the login name.
    referralBox_->setNextEditBox(nameBox_);
}

AccountLoginScreen::~AccountLoginScreen()
{
    engine::log("~AccountLoginScreen");
    // Gives back the count that a successful answer leaves raised, or that a request still under
    // way holds.
    decreaseLoading();
    account::AccountClient* sdk = account::AccountClient::GetInstance();
    // The handlers captured this panel by plain pointer, and the client lives on after it; an
    // answer arriving later would otherwise run on a destroyed object.
    sdk->onLogin = nullptr;
    sdk->onRegister = nullptr;
    callbackSuccess = nullptr;
    // The registration dialog sits in the scene, outside the panel; it goes with the panel.
    if (facebookRegister_) facebookRegister_->removeFromParent();
}

bool AccountLoginScreen::initWith()
{
    // loginFrame_ is set by showUi, so it doubles as the sign that the panel is built.
    if (loginFrame_) return false;
    gameId_ = GameSettings::shared().get(setting::kAccountServiceAppId);
    // Comes before the rest because it sets the panel's content size, from which the Facebook
    // button and the logo take their positions.
    showUi();
    auto facebook = PictureButton::create();
    facebook->initWithOneSprite("ResourceCommon/fb_login.png");
    facebook->setAnchorPoint({0.5f, 0.5f});
    facebook->setPosition(getContentSize().width * 0.5f, -kFacebookButtonDrop);
    facebook->callbackClick = [this](Button*) { loginWithFacebook(); };
    addChild(facebook);
    facebookButton_ = facebook.get();
    createTouchOutToRemove();
    auto logo = engine::Sprite::create("ResourceCommon/korvex_logo.png");
    logo->setAnchorPoint({0, 1});
    logo->setPosition(10, getContentSize().height - 10);
    logo->setScale(0.6f);
    addChild(logo);
    // Back closes the panel as a tap outside does; the faces' own answers would send a form.
    listenForBackBeforeChildren(this, [this] { close(); });
    return true;
}

void AccountLoginScreen::close()
{
    // The removal runs as an action and not at once, because the caller is often a listener or
    // button handler belonging to the very nodes being removed.
    runAction(engine::CallFunc::create([this] {
        if (facebookRegister_) facebookRegister_->removeFromParent();
        // Emptied so that the destructor does not remove the dialog a second time.
        facebookRegister_.reset();
        // Stands last, since it may drop the final reference to the panel and nothing of it may be
        // used afterwards.
        removeFromParent();
    }));
}

void AccountLoginScreen::showUi()
{
    auto login = engine::makeRef<AccountLoginDialog>();
    login->initWith();
    login->setTitle("Login");
    addChild(login);
    loginFrame_ = login.get();

    auto registration = engine::makeRef<AccountRegisterDialog>();
    registration->initWith();
    registration->setTitle("Register");
    addChild(registration);
    registerFrame_ = registration.get();

    // The login face alone decides the panel's size, which is also the area that the outside-tap
    // test measures against.
    setContentSize(loginFrame_->getContentSize());

    loginFrame_->setText("REGISTER if you do not have an account.", 0.28f, 22);
    loginFrame_->createBt(
        "LOGIN", BT_LEFT, BT_COLOR_BLUE,
        [this](DialogFrame*) {
            // The boxes are read when the button is pressed, so the request carries what they hold
            // at that moment.
            requestLogin(loginFrame_->getNameBox()->getText(), loginFrame_->getPasswordBox()->getText());
        },
        0);
    loginFrame_->createBt(
        "REGISTER", BT_RIGHT, BT_COLOR_GREEN, [this](DialogFrame*) { showRegisterFace(true); }, 0);
    loginFrame_->setAnchorPoint({0, 0});
    loginFrame_->setPosition(0, 0);
    loginFrame_->createTextBox();

    registerFrame_->createBt(
        "LOGIN", BT_LEFT, BT_COLOR_GREEN, [this](DialogFrame*) { showRegisterFace(false); }, 0);
    registerFrame_->createBt(
        "REGISTER", BT_RIGHT, BT_COLOR_BLUE,
        [this](DialogFrame*) {
            requestRegister(registerFrame_->getNameBox()->getText(), registerFrame_->getPasswordBox()->getText(),
                            registerFrame_->getEmailBox()->getText(), registerFrame_->getReferralBox()->getText());
        },
        0);
    registerFrame_->setAnchorPoint({0, 0});
    registerFrame_->setPosition(0, 0);
    // Both faces lie at the same origin, so one has to be hidden; the panel opens on the login
    // face.
    registerFrame_->setVisible(false);
    registerFrame_->createTextBox();

    // Must follow createTextBox on the login face, as it writes straight into those boxes.
    loadAcount();
}

// Sets both faces together so that exactly one shows. Neither is rebuilt, so text typed into a
// face is still there when the player returns to it.
void AccountLoginScreen::showRegisterFace(bool show)
{
    registerFrame_->setVisible(show);
    loginFrame_->setVisible(!show);
}

void AccountLoginScreen::loadAcount()
{
    engine::UserDefault& defaults = engine::UserDefault::getInstance();
    CredentialStore& credentials = CredentialStore::shared();
    std::optional<std::string> password = credentials.load(kPassKey);
    // Older versions kept the password in the plain defaults: move it into the protected store.
    const std::string plain = defaults.getStringForKey(kPassKey);
    if (!plain.empty()) {
        // A password already in the protected store wins over the plain one. With "newer1" in the
        // store and "older1" in the defaults, the box gets "newer1", and "older1" is deleted
        // without being used.
        if (!password) {
            password = plain;
            credentials.save(kPassKey, plain);
        }
        defaults.deleteValueForKey(kPassKey);
        defaults.flush();
    }
    loginFrame_->getNameBox()->setText(defaults.getStringForKey(kNameKey));
    // With no password in either place the box is set to empty text.
    loginFrame_->getPasswordBox()->setText(password.value_or(std::string()));
}

// Reads the login face and no other, which is why requestRegister first copies its name and
// password there.
void AccountLoginScreen::saveAcount()
{
    engine::UserDefault& defaults = engine::UserDefault::getInstance();
    defaults.setStringForKey(kNameKey, loginFrame_->getNameBox()->getText());
    CredentialStore::shared().save(kPassKey, loginFrame_->getPasswordBox()->getText());
    defaults.flush();
}

void AccountLoginScreen::requestLogin(const std::string& name, const std::string& password)
{
    // The checks stop at the first bad field, so the player gets one notice at a time. Nothing has
    // been raised or sent by then, so leaving needs no clean-up.
    if (!checkAccountField(name, "Login name") || !checkAccountField(password, "Password")) return;
    account::AccountClient* sdk = account::AccountClient::GetInstance();
    // Set before the request goes out, so that the answer finds its handler in place.
    sdk->onLogin = [this](account::IResult* result) { onAccountAnswer(result->success, result->message); };
    increaseLoading();
    // A social identity left from an earlier attempt must not be tied to this account.
    sdk->removePendingOAuth();
    sdk->login(name, password, gameId_);
}

void AccountLoginScreen::requestRegister(const std::string& name, const std::string& password, const std::string& email,
                                         const std::string& referral)
{
    // Only these two fields are checked; the email and the referral are optional and go out as
    // typed, even when empty.
    if (!checkAccountField(name, "Login name") || !checkAccountField(password, "Password")) return;
    // The new account becomes the remembered one once the service has taken it.
    loginFrame_->getNameBox()->setText(name);
    loginFrame_->getPasswordBox()->setText(password);
    account::AccountClient* sdk = account::AccountClient::GetInstance();
    sdk->onRegister = [this](account::IResult* result) { onAccountAnswer(result->success, result->message); };
    increaseLoading();
    sdk->removePendingOAuth();
    sdk->registerWith(name, password, gameId_, email, "", account::Gender::OTHER, referral);
}

void AccountLoginScreen::onAccountAnswer(bool success, const std::string& message)
{
    if (success) {
        // Remembered only now: a mistyped password must not replace the one that works. The
        // busy indicator held the boxes as they were sent.
        saveAcount();
        // The opener usually removes this panel from inside the callback.
        Callback callback = callbackSuccess;
        // Called through a local copy because removing the panel destroys the member
        // callbackSuccess while it would still be running. For the same reason no member is
        // touched after the call, and the busy indicator is left to the destructor.
        if (callback) callback(this);
        return;
    }
    decreaseLoading();
    // An answer that could not be read carries no message of its own.
    notice(message.empty() ? std::string(kUnreadableAnswerNotice) : message);
}

void AccountLoginScreen::loginWithFacebook()
{
    increaseLoading();
    // The device login can take minutes: the answer may find the panel closed.
    engine::RefPtr<AccountLoginScreen> self = engine::RefPtr<AccountLoginScreen>::share(this);
    engine::facebookPlugin()->login(kFacebookPermissions, [self](int code, const std::string&) {
        if (self->getParent()) self->onFacebookPluginAnswer(code);
    });
}

void AccountLoginScreen::onFacebookPluginAnswer(int code)
{
    // An answer that found the player logged in has set the flag, so a second one cannot send a
    // second login to the service.
    if (facebookHandled_) return;
    engine::log("Facebook login answered %d", code);
    engine::FacebookPlugin* facebook = engine::facebookPlugin();
    // The plug-in's own state decides here; the code is only logged. On failure the flag stays
    // unset, so the button can be used again.
    if (!facebook->isLoggedIn()) {
        decreaseLoading();
        notice("Can't login Facebook!");
        facebook->logout();
        return;
    }
    facebookHandled_ = true;
    account::AccountClient* sdk = account::AccountClient::GetInstance();
    sdk->onLogin = [this](account::IResult* result) { onFacebookAnswer(result); };
    sdk->login(account::SocialPlatforms::FACEBOOK, facebook->getAccessToken(), gameId_);
}

// Has three outcomes. Success runs the callback with the busy indicator still up; an identity
// without an account opens the registration dialog and leaves facebookHandled_ set; another error
// clears the flag and shows the service's message.
void AccountLoginScreen::onFacebookAnswer(account::IResult* result)
{
    if (result->success) {
        Callback callback = callbackSuccess;
        if (callback) callback(this);
        return;
    }
    decreaseLoading();
    if (result->error == account::Error::NON_EXISTING_OAUTH) {
        showFacebookRegister();
        return;
    }
    // The service has answered this attempt: the button may try again.
    facebookHandled_ = false;
    notice(result->message);
}

void AccountLoginScreen::showFacebookRegister()
{
    // The panel is hidden and not removed, because its members carry the rest of the registration.
    // While hidden, its touch listener turns touches away, so a tap beside the dialog does not
    // close it.
    setVisible(false);
    // An earlier dialog has to leave the scene before the pointer is replaced, or it would stay
    // there with nothing here able to reach it.
    if (facebookRegister_) facebookRegister_->removeFromParent();
    facebookRegister_ = engine::makeRef<AccountRegisterDialog>();
    facebookRegister_->initWith();
    facebookRegister_->setTitle("Register via Facebook");
    const engine::Size visible = engine::Director::getInstance().getVisibleSize();
    facebookRegister_->setPosition(visible.width * 0.5f, visible.height * 0.5f);
    // Added to the scene and not to the panel, whose hidden state would hide its children too.
    engine::Director::getInstance().getRunningScene()->addChild(facebookRegister_);
    facebookRegister_->createTextBox();
    facebookRegister_->createBt(
        "REGISTER", BT_CENTER, BT_COLOR_BLUE, [this](DialogFrame*) { requestFacebookRegister(); }, 0);
    // Its only button registers; back gives up the whole login, the dialog going with the panel.
    listenForBackBeforeChildren(facebookRegister_.get(), [this] { close(); });
}

void AccountLoginScreen::requestFacebookRegister()
{
    // Run from the dialog's own button, so facebookRegister_ is set whenever this is reached.
    AccountRegisterDialog* dialog = facebookRegister_.get();
    const std::string name = dialog->getNameBox()->getText();
    const std::string password = dialog->getPasswordBox()->getText();
    if (!checkAccountField(name, "Login name") || !checkAccountField(password, "Password")) return;
    account::AccountClient* sdk = account::AccountClient::GetInstance();
    sdk->onRegister = [this](account::IResult* result) { onFacebookRegisterAnswer(result); };
    // The pending Facebook identity stays: the client ties it to the new account.
    sdk->registerWith(name, password, gameId_, dialog->getEmailBox()->getText(), "", account::Gender::OTHER,
                      dialog->getReferralBox()->getText());
}

void AccountLoginScreen::onFacebookRegisterAnswer(account::IResult* result)
{
    // A refusal leaves the dialog and its text in place, so the player can correct the fields and
    // press the button again.
    if (!result->success) {
        notice(result->message);
        return;
    }
    if (facebookRegister_) {
        // The dialog goes before the callback runs, since the callback may destroy the panel.
        facebookRegister_->removeFromParent();
        facebookRegister_.reset();
    }
    Callback callback = callbackSuccess;
    if (callback) callback(this);
}

// Raises the controller's count once however often it is called: two calls here are undone by a
// single decreaseLoading. The controller's indicator is shared, so an extra count would keep it up
// after this panel is gone.
void AccountLoginScreen::increaseLoading()
{
    if (loading_) return;
    loading_ = true;
    if (GameController* controller = GameController::getInstance()) controller->increaseLoading();
}

void AccountLoginScreen::decreaseLoading()
{
    if (!loading_) return;
    loading_ = false;
    if (GameController* controller = GameController::getInstance()) controller->decreaseLoading();
}

void AccountLoginScreen::createTouchOutToRemove()
{
    listener_ = engine::EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
        // Returning false declines the touch, which leaves it to other listeners while the panel
        // or one of its ancestors is hidden.
        if (!isVisibleWithAncestors(this)) return false;
        const engine::Vec2 p = convertToNodeSpace(touch->getLocation());
        engine::log("%f, %f", p.x, p.y);
        const engine::Size& size = getContentSize();
        // In the panel's own space its area runs from 0,0 to its size, with the edges counted as
        // inside: for 400 by 300, the point 400,300 is inside and 401,10 is outside.
        beganOutside_ = p.x < 0 || p.y < 0 || p.x > size.width || p.y > size.height;
        return true;
    };
    listener_->onTouchEnded = [this](engine::Touch*, engine::Event*) {
        // Where the touch began decides, so a drag that starts inside and ends outside leaves the
        // panel open.
        if (beganOutside_) close();
    };
    engine::Director::getInstance().getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_, this);
}
