// The server's command line: defaults, every option and the refusals.
#include "app/server_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using server::parseCommandLine;

TEST(ServerOptions, DefaultsAreTheGamesPortsOnLoopback) {
    const auto parsed = parseCommandLine({"--data-dir", "/srv/norrik"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->dataDir, "/srv/norrik");
    EXPECT_EQ(parsed.options->host, "127.0.0.1");
    EXPECT_EQ(parsed.options->gamePort, 12145);
    EXPECT_EQ(parsed.options->httpPort, 8080);
    EXPECT_EQ(parsed.options->accountPort, 8443);
    EXPECT_TRUE(parsed.options->database.empty());
    EXPECT_FALSE(parsed.options->devFacebook);
    EXPECT_EQ(parsed.options->accountAppId, "00000000-0000-0000-0000-000000000000");
}

TEST(ServerOptions, EveryOptionReachesItsField) {
    const auto parsed = parseCommandLine({"--data-dir",
                                          "d",
                                          "--database",
                                          "postgresql://db/norrik",
                                          "--host",
                                          "::1",
                                          "--game-port",
                                          "0",
                                          "--http-port",
                                          "65535",
                                          "--account-port",
                                          "9000",
                                          "--tls-cert",
                                          "c.pem",
                                          "--tls-key",
                                          "k.pem",
                                          "--graph-url",
                                          "http://127.0.0.1:1/graph",
                                          "--dev-facebook",
                                          "--account-app-id",
                                          "0f8fad5b-d9cb-469f-a165-70867728950e",
                                          "--facebook-app-id",
                                          "4242",
                                          "--facebook-logins-per-minute",
                                          "7",
                                          "--trusted-proxy",
                                          "10.0.0.0/8",
                                          "--trusted-proxy",
                                          "fd00::/8",
                                          "--metrics-port",
                                          "9100",
                                          "--metrics-host",
                                          "0.0.0.0",
                                          "--web-root",
                                          "web"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    const auto& options = *parsed.options;
    EXPECT_EQ(options.database, "postgresql://db/norrik");
    EXPECT_EQ(options.host, "::1");
    EXPECT_EQ(options.gamePort, 0);
    EXPECT_EQ(options.httpPort, 65535);
    EXPECT_EQ(options.accountPort, 9000);
    EXPECT_EQ(options.tlsCert, "c.pem");
    EXPECT_EQ(options.tlsKey, "k.pem");
    EXPECT_EQ(options.graphUrl, "http://127.0.0.1:1/graph");
    EXPECT_TRUE(options.devFacebook);
    EXPECT_EQ(options.accountAppId, "0f8fad5b-d9cb-469f-a165-70867728950e");
    EXPECT_EQ(options.facebookAppId, "4242");
    EXPECT_EQ(options.facebookLoginsPerMinute, 7);
    EXPECT_EQ(options.trustedProxyRanges, (std::vector<std::string>{"10.0.0.0/8", "fd00::/8"}));
    EXPECT_TRUE(options.trustedProxies.trusts("10.2.3.4"));
    EXPECT_TRUE(options.trustedProxies.trusts("fd00::1"));
    EXPECT_FALSE(options.trustedProxies.trusts("192.0.2.1"));
    EXPECT_EQ(options.metricsPort, 9100);
    EXPECT_EQ(options.metricsHost, "0.0.0.0");
    EXPECT_EQ(options.webRoot, "web");
}

TEST(ServerOptions, MetricsAreOffAndNoProxyTrustedByDefault)
{
    const auto parsed = parseCommandLine({"--data-dir", "d"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->metricsPort, -1);
    EXPECT_EQ(parsed.options->metricsHost, "127.0.0.1");
    EXPECT_TRUE(parsed.options->trustedProxies.empty());
    EXPECT_TRUE(parsed.options->webRoot.empty());
}

TEST(ServerOptions, HelpWinsOverEverythingElse) {
    const auto parsed = parseCommandLine({"--bogus", "--help"});
    EXPECT_FALSE(parsed.options);
    EXPECT_FALSE(parsed.error.empty());  // the unknown option comes first

    const auto help = parseCommandLine({"--data-dir", "d", "--help"});
    EXPECT_TRUE(help.helpWanted);
    EXPECT_FALSE(help.options);
}

struct RefusedCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* errorMentions;
};

class RefusedCommandLine : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedCommandLine, SaysWhatIsWrong) {
    const auto parsed = parseCommandLine(GetParam().arguments);
    EXPECT_FALSE(parsed.options);
    EXPECT_FALSE(parsed.helpWanted);
    EXPECT_NE(parsed.error.find(GetParam().errorMentions), std::string::npos) << parsed.error;
}

INSTANTIATE_TEST_SUITE_P(
    ServerOptions, RefusedCommandLine,
    testing::Values(
        RefusedCase{"NoDataDir", {"--http-port", "1"}, "--data-dir"},
        RefusedCase{"UnknownOption", {"--data-dir", "d", "--verbose"}, "--verbose"},
        RefusedCase{"MissingValue", {"--data-dir"}, "needs a value"},
        RefusedCase{"PortTooHigh", {"--data-dir", "d", "--game-port", "65536"}, "--game-port"},
        RefusedCase{"NegativePort", {"--data-dir", "d", "--http-port", "-1"}, "--http-port"},
        RefusedCase{"PortWithTrailingText", {"--data-dir", "d", "--account-port", "80x"}, "--account-port"},
        RefusedCase{"EmptyPort", {"--data-dir", "d", "--http-port", ""}, "--http-port"},
        RefusedCase{"CertificateWithoutKey", {"--data-dir", "d", "--tls-cert", "c.pem"}, "--tls-key"},
        RefusedCase{"KeyWithoutCertificate", {"--data-dir", "d", "--tls-key", "k.pem"}, "--tls-cert"},
        RefusedCase{"EmptyHost", {"--data-dir", "d", "--host", ""}, "--host"},
        RefusedCase{"EmptyAccountAppId", {"--data-dir", "d", "--account-app-id", ""}, "--account-app-id"},
        RefusedCase{"EmptyFacebookAppId", {"--data-dir", "d", "--facebook-app-id", ""}, "--facebook-app-id"},
        RefusedCase{"ZeroFacebookLogins",
                    {"--data-dir", "d", "--facebook-logins-per-minute", "0"},
                    "--facebook-logins-per-minute"},
        RefusedCase{"FacebookLoginsNotANumber",
                    {"--data-dir", "d", "--facebook-logins-per-minute", "many"},
                    "--facebook-logins-per-minute"},
        RefusedCase{"BadTrustedProxy", {"--data-dir", "d", "--trusted-proxy", "10.0.0.0/40"}, "10.0.0.0/40"},
        RefusedCase{"TrustedProxyWithoutRange", {"--data-dir", "d", "--trusted-proxy"}, "needs a value"},
        RefusedCase{"MetricsPortTooHigh", {"--data-dir", "d", "--metrics-port", "70000"}, "--metrics-port"},
        RefusedCase{"EmptyMetricsHost", {"--data-dir", "d", "--metrics-host", ""}, "--metrics-host"}),
    [](const testing::TestParamInfo<RefusedCase>& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
