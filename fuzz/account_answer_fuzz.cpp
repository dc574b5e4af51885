// Feeds arbitrary bytes, as the account service's answer to an exchange, to the result classes
// that read such answers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/log.h"
#include "engine/net/http_client.h"
#include "services/account_results.h"
#include "services/account_www.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    engine::setLogQuiet(true);
    auto request = engine::makeRef<engine::HttpRequest>();
    auto response = engine::makeRef<engine::HttpResponse>(request.get());
    response->setSucceed(true);
    response->setResponseCode(200);
    response->setResponseData(std::vector<char>(bytes, bytes + size));

    auto www = engine::makeRef<account::WWW>();
    account::LoginResult login;
    account::GetProgressResult progress;
    // Without a callback the exchange only keeps the answer for the readers below.
    www->onResponse(response.get());
    login.tryParse(www.get());
    progress.tryParse(www.get());
    return 0;
}
