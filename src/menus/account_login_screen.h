#pragma once
// The panel with which the player signs in to the account service: a login face and a
// registration face sharing one place, with the service's logo in the corner. The login name and
// password of the last attempt are remembered and filled in next time. A tap that begins outside
// the panel closes it, and so does a back key. The opener gives it a success callback, called once the service has
// accepted a login or a registration; the busy indicator stays up from then until the panel goes.
// The Facebook button below the panel logs in with the Facebook identity instead; an identity the
// service does not know yet leads to the "Register via Facebook" dialog, whose new account is then
// tied to that identity.
#include <functional>
#include <string>

#include "engine/input/event_listener.h"
#include "engine/scene/node.h"
#include "ui/dialog_frame.h"

class TextBoxEx;
class PictureButton;
namespace account {
struct IResult;
}

// A login name or password the service can take: 3 to 20 bytes. Otherwise the player is told
// what is wrong with the field named label, and false.
bool checkAccountField(const std::string& value, const char* label);

class AccountLoginDialog : public DialogFrame {
public:
    void createTextBox();

    TextBoxEx* getNameBox() const { return nameBox_; }
    TextBoxEx* getPasswordBox() const { return passwordBox_; }

private:
    TextBoxEx* nameBox_ = nullptr;
    TextBoxEx* passwordBox_ = nullptr;
};

class AccountRegisterDialog : public DialogFrame {
public:
    void createTextBox();

    TextBoxEx* getNameBox() const { return nameBox_; }
    TextBoxEx* getPasswordBox() const { return passwordBox_; }
    TextBoxEx* getEmailBox() const { return emailBox_; }
    TextBoxEx* getReferralBox() const { return referralBox_; }

private:
    TextBoxEx* nameBox_ = nullptr;
    TextBoxEx* passwordBox_ = nullptr;
    TextBoxEx* emailBox_ = nullptr;
    TextBoxEx* referralBox_ = nullptr;
};

class AccountLoginScreen : public engine::Node {
public:
    using Callback = std::function<void(AccountLoginScreen*)>;

    // The remembered login name in the user defaults, the password in the credential store.
    static constexpr const char* kNameKey = "name";
    static constexpr const char* kPassKey = "pass";

    ~AccountLoginScreen() override;

    // Refuses a panel that is already built.
    bool initWith();
    void showUi();
    // Spelling kept, as of saveAcount: the account login remembers the player by these.
    void loadAcount();
    void saveAcount();
    void requestLogin(const std::string& name, const std::string& password);
    void requestRegister(const std::string& name, const std::string& password, const std::string& email,
                         const std::string& referral);
    // Holds at most one count of the controller's busy indicator.
    void increaseLoading();
    void decreaseLoading();
    void showRegisterFace(bool show);
    void loginWithFacebook();
    // The dialog for a Facebook identity without an account; null until one is needed.
    AccountRegisterDialog* getFacebookRegisterDialog() const { return facebookRegister_.get(); }
    PictureButton* getFacebookButton() const { return facebookButton_; }
    bool isFacebookHandled() const { return facebookHandled_; }

    AccountLoginDialog* getLoginFrame() const { return loginFrame_; }
    AccountRegisterDialog* getRegisterFrame() const { return registerFrame_; }
    bool isHoldingLoading() const { return loading_; }

    Callback callbackSuccess;

private:
    void onAccountAnswer(bool success, const std::string& message);
    void onFacebookPluginAnswer(int code);
    void onFacebookAnswer(account::IResult* result);
    void showFacebookRegister();
    void requestFacebookRegister();
    void onFacebookRegisterAnswer(account::IResult* result);
    void createTouchOutToRemove();
    // Leaves by the same way as a tap outside: removed once the current event is over.
    void close();

    AccountLoginDialog* loginFrame_ = nullptr;
    AccountRegisterDialog* registerFrame_ = nullptr;
    std::string gameId_;
    bool loading_ = false;
    // A Facebook answer has gone on to the account service; later plug-in answers are ignored.
    bool facebookHandled_ = false;
    PictureButton* facebookButton_ = nullptr;
    engine::RefPtr<AccountRegisterDialog> facebookRegister_;
    bool beganOutside_ = false;
    engine::RefPtr<engine::EventListenerTouchOneByOne> listener_;
};
