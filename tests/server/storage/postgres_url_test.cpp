// A database password never reaches a log line or an error.
#include "storage/postgres_url.h"

#include <gtest/gtest.h>

namespace server {
namespace {

struct SecretCase {
    const char* name;
    const char* url;
    std::vector<std::string> secrets;
};

class UrlSecrets : public ::testing::TestWithParam<SecretCase> {};

TEST_P(UrlSecrets, FindsThePasswordInEverySpelling) {
    const auto& c = GetParam();
    EXPECT_EQ(urlSecrets(c.url), c.secrets);
}

const SecretCase kSecretCases[] = {
    {"NoPassword", "postgresql://santa@db.example/norrik", {}},
    {"NoUser", "postgresql://db.example:5432/norrik", {}},
    {"InUserPart", "postgresql://santa:hunter2@db.example/norrik", {"hunter2"}},
    {"PercentEncoded", "postgresql://santa:p%40ss%2Fw@db.example/norrik", {"p%40ss%2Fw", "p@ss/w"}},
    {"AtSignInPassword", "postgres://santa:a@b@db.example/norrik", {"a@b"}},
    {"NoPath", "postgresql://santa:hunter2@db.example", {"hunter2"}},
    {"AsParameter", "postgresql://db.example/norrik?sslmode=require&password=hunter2", {"hunter2"}},
    {"BothPlaces", "postgresql://santa:one@db.example/norrik?password=two", {"one", "two"}},
};

INSTANTIATE_TEST_SUITE_P(Urls, UrlSecrets, ::testing::ValuesIn(kSecretCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(RedactSecrets, ReplacesEveryOccurrence) {
    EXPECT_EQ(redactSecrets("hunter2 failed for hunter2", {"hunter2"}), "*** failed for ***");
    EXPECT_EQ(redactSecrets("p@ss/w and p%40ss%2Fw", {"p%40ss%2Fw", "p@ss/w"}), "*** and ***");
    EXPECT_EQ(redactSecrets("nothing to hide", {}), "nothing to hide");
    EXPECT_EQ(redactSecrets("nothing to hide", {""}), "nothing to hide");
}

TEST(RedactSecrets, ASecretMadeOfStarsStillEnds) {
    EXPECT_EQ(redactSecrets("a*b", {"*"}), "a***b");
}

}  // namespace
}  // namespace server
