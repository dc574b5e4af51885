// The update link comes from the game server: only web addresses reach the browser.
#include "core/url_opener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LinkCase {
    // Becomes the last part of the test's name, so it must be unique and hold only characters that
    // gtest accepts there.
    const char* name;
    const char* link;
    bool opened;
};

class UrlOpenerTest : public ::testing::TestWithParam<LinkCase> {
protected:
    void SetUp() override
    {
        // Records the links instead of starting a browser. The lambda holds the fixture's address,
        // so it must not outlive the test; TearDown removes it.
        setUrlOpener([this](const std::string& link) { opened.push_back(link); });
    }
    void TearDown() override { setUrlOpener(nullptr); }

    std::vector<std::string> opened;
};

TEST_P(UrlOpenerTest, OpensOnlyWebAddresses)
{
    const LinkCase& c = GetParam();
    EXPECT_EQ(openWebLink(c.link), c.opened);
    // Checks the side effect apart from the return value: an accepted link arrives once and
    // unchanged, and a refused one never reaches the opener.
    EXPECT_EQ(opened, c.opened ? std::vector<std::string>{c.link} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Links, UrlOpenerTest,
    ::testing::Values(LinkCase{"Https", "https://example.test/norrik?v=1.2", true},
                      LinkCase{"Http", "http://127.0.0.1:8080/download", true},
                      LinkCase{"Empty", "", false}, LinkCase{"SchemeAlone", "https://", false},
                      LinkCase{"File", "file:///etc/passwd", false},
                      LinkCase{"Script", "javascript:alert(1)", false},
                      LinkCase{"LeadingSpace", " https://example.test", false},
                      LinkCase{"OtherProgram", "steam://run/1", false},
                      LinkCase{"SchemeInsideThePath", "ftp://x/?u=https://example.test", false}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
