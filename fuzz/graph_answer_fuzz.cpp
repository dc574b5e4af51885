// Feeds arbitrary bytes, as Facebook's Graph answers, to the device login: the first answer is
// taken as the code request's, each later one as a poll's, until the login ends. Whatever
// Facebook says, the login ends exactly once.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/plugins/facebook_device_login.h"
#include "engine/scene/scheduler.h"
#include "engine/testing/http_client_fake.h"

namespace {

// Answers are separated by a NUL byte; the byte before each gives its status (200 or 400).
std::vector<std::pair<long, std::string>> answersOf(const uint8_t* bytes, size_t size)
{
    std::vector<std::pair<long, std::string>> answers;
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    size_t start = 0;
    while (start <= text.size() && answers.size() < 16) {
        size_t end = text.find('\0', start);
        if (end == std::string::npos) end = text.size();
        std::string body = text.substr(start, end - start);
        long code = 200;
        if (!body.empty() && body[0] == '!') {
            code = 400;
            body.erase(0, 1);
        }
        answers.emplace_back(code, std::move(body));
        start = end + 1;
    }
    return answers;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    engine::setLogQuiet(true);
    auto fake = std::make_unique<engine::HttpClientFake>();
    engine::HttpClientFake* http = fake.get();
    engine::HttpClient::install(std::move(fake));
    {
        engine::Scheduler scheduler;
        auto login = std::make_shared<engine::FacebookDeviceLogin>(
            engine::FacebookAppSettings{"http://127.0.0.1:9/graph", "4242", "client-token"}, scheduler);
        int ends = 0;
        login->start("public_profile", [](const engine::FacebookDeviceCode&) {},
                     [&ends](engine::DeviceLoginEnd, const std::string&) { ++ends; });
        for (const auto& [code, body] : answersOf(bytes, size)) {
            // The next poll goes out only after its interval: step the clock until it does.
            for (int step = 0; step < 400 && http->pendingCount() == 0 && login->isRunning(); ++step)
                scheduler.update(1.0f);
            if (http->pendingCount() == 0) break;
            http->respond(http->sentRequests().size() - 1, code, body);
        }
        login->cancel();
        if (ends != 1) __builtin_trap();
    }
    engine::HttpClient::install(nullptr);
    return 0;
}
