#pragma once
// The account service's vocabulary: where its actions live, the names of the form fields and
// answer members, and the enumerations it speaks as texts (social platforms, genders, error
// codes) with their fixed value-to-text maps.
#include <map>
#include <string>

namespace account {

enum class SocialPlatforms : int { NONE = 0, FACEBOOK = 1 };

enum class Gender : int { MALE = 0, FEMALE = 1, OTHER = 2 };

// The service's "error_code" texts. 11 and 12 belong to service operations the game never calls.
enum class Error : int {
    NO_ERROR = 0,
    INVALID_GAME_ID = 1,
    MISSING_FIELDS = 2,
    EXISTING_EMAIL = 3,
    EXISTING_USERNAME_EMAIL = 4,
    USERNAME_LENGTH = 5,
    INVALID_USERNAME = 6,
    PASSWORD_LENGTH = 7,
    INVALID_USN_PWD = 8,
    NON_EXISTING_OAUTH = 9,
    INVALID_SESSION = 10,
    NOT_SUPPORTED_OAUTH_PROVIDER = 13,
    EXISTING_OAUTH = 14,
    OAUTH_ALREADY_CONNECTED = 15,
    OAUTH_USER_NOT_CONNECTED = 16,
};

const std::map<SocialPlatforms, std::string>& socialPlatformTexts();
const std::map<Gender, std::string>& genderTexts();
const std::map<Error, std::string>& errorTexts();

struct Converter {
    // The text of a value; empty for a value the map does not hold.
    template <class E> static std::string DescriptionFromEnum(const std::map<E, std::string>& map, E value)
    {
        auto it = map.find(value);
        return it == map.end() ? std::string() : it->second;
    }
    // The smallest value whose text is exactly the one given; value 0 when none is.
    template <class E> static E EnumFromDescription(const std::map<E, std::string>& map, const std::string& text)
    {
        for (const auto& [value, description] : map)
            if (description == text) return value;
        return E{};
    }
};

struct URLs {
    // Both come from the settings and end in "/api/1/"; actions are appended as they are.
    static std::string BASE_LIVE_SERVER();
    static std::string BASE_DEV_SERVER();

    // Kept: the account service's actions, as it serves them.
    static constexpr const char* ACTION_REGISTER = "account/register";
    static constexpr const char* ACTION_LOGIN = "account/login-password";
    static constexpr const char* ACTION_LOGIN_OAUTH = "account/login-oauth";
    static constexpr const char* ACTION_CONNECT_OAUTH = "account/connect-oauth";
    static constexpr const char* ACTION_GET_PROGRESS = "game/get-progress";
    static constexpr const char* ACTION_SAVE_PROGRESS = "game/save-progress";
};

// The setting that holds the development base URL; the live one is the game's account service
// setting.
inline constexpr const char* kDevServerSetting = "account_service_dev_base_url";

struct UrlExtension {
    static std::string ToURL(const std::string& path, bool live);
};

struct Constants {
    static constexpr const char* FIELD_USERNAME = "username";
    static constexpr const char* FIELD_PASSWORD = "password";
    static constexpr const char* FIELD_EMAIL = "email";
    static constexpr const char* FIELD_NICKNAME = "nickname";
    static constexpr const char* FIELD_GENDER = "gender";
    static constexpr const char* FIELD_GAME_ID = "game_id";
    static constexpr const char* FIELD_REFERRAL_CODE = "referral_code";
    static constexpr const char* FIELD_SESSION = "session";
    static constexpr const char* FIELD_SEND_DATA = "send_data";
    static constexpr const char* FIELD_DATA = "data";
    static constexpr const char* FIELD_META = "meta";
    static constexpr const char* FIELD_SERVICE = "service";
    static constexpr const char* FIELD_TOKEN = "token";

    static constexpr const char* RESPONSE_SUCCESS = "success";
    static constexpr const char* RESPONSE_MESSAGE = "message";
    static constexpr const char* RESPONSE_ERROR_CODE = "error_code";
    static constexpr const char* RESPONSE_SESSION = "session";
    static constexpr const char* RESPONSE_DATA = "data";
    static constexpr const char* RESPONSE_META = "meta";
    static constexpr const char* RESPONSE_JSON_TRUE = "true";
};

} // namespace account
