// The web API's form fields: escapes, repeated keys and integers.
#include "game/form_fields.h"

#include <gtest/gtest.h>

namespace server {
namespace {

TEST(FormFields, DecodesEscapesAndPlusAndKeepsTheFirstOfRepeatedKeys) {
    // Pairs are split before decoding, so %3D can be a key of its own. Broken escapes such as %zz
    // and a cut-off %4 stay as they are.
    const FormFields fields = parseFormFields("a=1&name=Jo+Ann%26Co&a=2&empty=&flag&%3D=eq&bad=%zz%4");
    EXPECT_EQ(fields.at("a"), "1");
    EXPECT_EQ(fields.at("name"), "Jo Ann&Co");
    EXPECT_EQ(fields.at("empty"), "");
    EXPECT_EQ(fields.at("flag"), "");
    EXPECT_EQ(fields.at("="), "eq");
    EXPECT_EQ(fields.at("bad"), "%zz%4");
    EXPECT_TRUE(parseFormFields("").empty());
    // Gaps between separators give no field, unlike a bare key such as flag.
    EXPECT_TRUE(parseFormFields("&&").empty());
}

TEST(FormFields, IntegersAreWholeDecimalsOnly) {
    EXPECT_EQ(parseInteger("42"), 42);
    EXPECT_EQ(parseInteger("-7"), -7);
    // The last text exceeds 64 bits and must be refused, not wrapped or clamped.
    for (const char* text : {"", " 1", "1 ", "1.5", "0x10", "+3", "99999999999999999999"})
        EXPECT_FALSE(parseInteger(text)) << text;
}

}  // namespace
}  // namespace server
