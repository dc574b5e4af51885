#include "services/account_results.h"

#include "services/account_json.h"
#include "services/account_www.h"

namespace account {

bool Result::tryParse(WWW* www)
{
    success = false;
    message.clear();
    error = Error::NO_ERROR;
    raw.clear();
    if (!www) return success;
    if (!www->getError().empty()) {
        // The player is shown this: an empty text after a failed certificate check says nothing.
        message = www->getReason();
        return success;
    }

    raw = www->getRaw();
    if (raw.empty()) raw.push_back('\0');
    JSONObject json(raw.data());
    if (json.getField(Constants::RESPONSE_SUCCESS) == Constants::RESPONSE_JSON_TRUE) {
        onParse(json);
        success = true;
        return success;
    }
    message = json.getField(Constants::RESPONSE_MESSAGE);
    error = Converter::EnumFromDescription(errorTexts(), json.getField(Constants::RESPONSE_ERROR_CODE));
    return success;
}

void RegisterResult::onParse(const JSONObject& json) { session = json.getField(Constants::RESPONSE_SESSION); }

void GetProgressResult::onParse(const JSONObject& json)
{
    data = json.getField(Constants::RESPONSE_DATA);
    meta = json.getField(Constants::RESPONSE_META);
}

} // namespace account
