#include "services/account_types.h"

#include "core/game_settings.h"

namespace account {

const std::map<SocialPlatforms, std::string>& socialPlatformTexts()
{
    static const std::map<SocialPlatforms, std::string> texts = {
        {SocialPlatforms::NONE, "none"},
        {SocialPlatforms::FACEBOOK, "facebook"},
    };
    return texts;
}

const std::map<Gender, std::string>& genderTexts()
{
    static const std::map<Gender, std::string> texts = {
        {Gender::MALE, "male"},
        {Gender::FEMALE, "female"},
        {Gender::OTHER, "other"},
    };
    return texts;
}

const std::map<Error, std::string>& errorTexts()
{
    static const std::map<Error, std::string> texts = {
        {Error::NO_ERROR, "No Error"},
        {Error::INVALID_GAME_ID, "INVALID_GAME_ID"},
        {Error::MISSING_FIELDS, "MISSING_FIELDS"},
        {Error::EXISTING_EMAIL, "EXISTING_EMAIL"},
        {Error::EXISTING_USERNAME_EMAIL, "EXISTING_USERNAME_EMAIL"},
        {Error::USERNAME_LENGTH, "USERNAME_LENGTH"},
        {Error::INVALID_USERNAME, "INVALID_USERNAME"},
        {Error::PASSWORD_LENGTH, "PASSWORD_LENGTH"},
        {Error::INVALID_USN_PWD, "INVALID_USN_PWD"},
        {Error::NON_EXISTING_OAUTH, "NON_EXISTING_OAUTH"},
        {Error::INVALID_SESSION, "INVALID_SESSION"},
        {Error::NOT_SUPPORTED_OAUTH_PROVIDER, "NOT_SUPPORTED_OAUTH_PROVIDER"},
        {Error::EXISTING_OAUTH, "EXISTING_OAUTH"},
        {Error::OAUTH_ALREADY_CONNECTED, "OAUTH_ALREADY_CONNECTED"},
        {Error::OAUTH_USER_NOT_CONNECTED, "OAUTH_USER_NOT_CONNECTED"},
    };
    return texts;
}

std::string URLs::BASE_LIVE_SERVER() { return GameSettings::shared().get(setting::kAccountServiceBaseUrl); }

std::string URLs::BASE_DEV_SERVER() { return GameSettings::shared().get(kDevServerSetting); }

std::string UrlExtension::ToURL(const std::string& path, bool live)
{
    return (live ? URLs::BASE_LIVE_SERVER() : URLs::BASE_DEV_SERVER()) + path;
}

} // namespace account
