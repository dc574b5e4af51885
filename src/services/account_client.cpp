#include "services/account_client.h"

#include "services/account_www.h"

namespace account {

namespace {

// The slot's handler is copied first: a handler may empty or replace its own slot, as the login
// screen does when a successful login closes it.
void handOn(const AccountClient::Handler& slot, IResult* result)
{
    if (!slot) return;
    AccountClient::Handler handler = slot;
    handler(result);
}

} // namespace

void AccountClient::send(const char* action, const WWWForm& form, std::function<void(WWW*)> onAnswer)
{
    WWW::CREATE(UrlExtension::ToURL(action, useLiveServer), form, std::move(onAnswer));
}

void AccountClient::registerWith(const std::string& username, const std::string& password, const std::string& gameId,
                                 const std::string& email, const std::string& nickname, Gender gender,
                                 const std::string& referralCode)
{
    if (!onRegister) return;
    registerAsync(username, password, gameId, email, nickname, gender, referralCode);
}

void AccountClient::registerAsync(const std::string& username, const std::string& password, const std::string& gameId,
                                  const std::string& email, const std::string& nickname, Gender gender,
                                  const std::string& referralCode)
{
    WWWForm form;
    form.addFieldLowerCase(Constants::FIELD_USERNAME, username);
    form.addFieldLowerCase(Constants::FIELD_PASSWORD, password);
    form.addField(Constants::FIELD_GAME_ID, gameId);
    form.addField(Constants::FIELD_GENDER, Converter::DescriptionFromEnum(genderTexts(), gender));
    form.addFieldIfValid(Constants::FIELD_EMAIL, email);
    form.addFieldIfValid(Constants::FIELD_NICKNAME, nickname);
    form.addFieldIfValid(Constants::FIELD_REFERRAL_CODE, referralCode);
    send(URLs::ACTION_REGISTER, form, [this, gameId](WWW* www) {
        RegisterResult result;
        result.tryParse(www);
        finishAccountAnswer(result, gameId, &AccountClient::onRegister);
    });
}

void AccountClient::login(const std::string& username, const std::string& password, const std::string& gameId)
{
    if (!onLogin) return;
    loginAsync(username, password, gameId);
}

void AccountClient::loginAsync(const std::string& username, const std::string& password, const std::string& gameId)
{
    WWWForm form;
    form.addFieldLowerCase(Constants::FIELD_USERNAME, username);
    form.addFieldLowerCase(Constants::FIELD_PASSWORD, password);
    form.addField(Constants::FIELD_GAME_ID, gameId);
    send(URLs::ACTION_LOGIN, form, [this, gameId](WWW* www) {
        LoginResult result;
        result.tryParse(www);
        finishAccountAnswer(result, gameId, &AccountClient::onLogin);
    });
}

void AccountClient::finishAccountAnswer(RegisterResult& result, const std::string& gameId, Handler AccountClient::*slot)
{
    if (result.success) {
        session = result.session;
        if (pendingOAuth) {
            connectOauthAsync(gameId, pendingOAuth,
                              [this, slot](IResult* connected) { handOn(this->*slot, connected); });
            return;
        }
    }
    handOn(this->*slot, &result);
}

void AccountClient::login(SocialPlatforms service, const std::string& token, const std::string& gameId)
{
    if (!onLogin) return;
    loginAsync(service, token, gameId);
}

void AccountClient::loginAsync(SocialPlatforms service, const std::string& token, const std::string& gameId)
{
    WWWForm form;
    form.addField(Constants::FIELD_SERVICE, Converter::DescriptionFromEnum(socialPlatformTexts(), service));
    form.addField(Constants::FIELD_TOKEN, token);
    form.addField(Constants::FIELD_GAME_ID, gameId);
    send(URLs::ACTION_LOGIN_OAUTH, form, [this, service, token](WWW* www) {
        LoginResult result;
        result.tryParse(www);
        if (result.success) session = result.session;
        // An identity the service does not know yet waits to be connected to the next account.
        if (result.success || result.error == Error::NON_EXISTING_OAUTH)
            pendingOAuth = std::make_shared<OAuthDataObject>(service, token);
        handOn(onLogin, &result);
    });
}

void AccountClient::connectOauthAsync(const std::string& gameId, std::shared_ptr<OAuthDataObject> oauthData,
                                      Handler handler)
{
    if (!oauthData) return;
    WWWForm form;
    form.addField(Constants::FIELD_SESSION, session.getString());
    form.addField(Constants::FIELD_GAME_ID, gameId);
    form.addField(Constants::FIELD_SERVICE, Converter::DescriptionFromEnum(socialPlatformTexts(), oauthData->service));
    form.addFieldIfValid(Constants::FIELD_TOKEN, oauthData->token.getString());
    send(URLs::ACTION_CONNECT_OAUTH, form, [oauthData, handler = std::move(handler)](WWW* www) {
        oauthData->tryParse(www);
        handOn(handler, oauthData.get());
    });
}

void AccountClient::getProgress(const std::string& gameId, bool sendData)
{
    if (!onGetProgress || !hasSession()) return;
    getProgressAsync(gameId, sendData);
}

void AccountClient::getProgressAsync(const std::string& gameId, bool sendData)
{
    WWWForm form;
    form.addField(Constants::FIELD_SESSION, session.getString());
    form.addField(Constants::FIELD_GAME_ID, gameId);
    form.addField(Constants::FIELD_SEND_DATA, sendData ? "True" : "False");
    send(URLs::ACTION_GET_PROGRESS, form, [this](WWW* www) {
        GetProgressResult result;
        result.tryParse(www);
        handOn(onGetProgress, &result);
    });
}

void AccountClient::saveProgress(const std::string& gameId, const std::string& data, const std::string& meta)
{
    if (!onSaveProgress || !hasSession()) return;
    saveProgressAsync(gameId, data, meta);
}

void AccountClient::saveProgressAsync(const std::string& gameId, const std::string& data, const std::string& meta)
{
    WWWForm form;
    form.addField(Constants::FIELD_SESSION, session.getString());
    form.addField(Constants::FIELD_GAME_ID, gameId);
    form.addField(Constants::FIELD_DATA, data);
    form.addFieldIfValid(Constants::FIELD_META, meta);
    send(URLs::ACTION_SAVE_PROGRESS, form, [this](WWW* www) {
        SaveProgressResult result;
        result.tryParse(www);
        handOn(onSaveProgress, &result);
    });
}

} // namespace account
