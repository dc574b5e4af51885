// The one reading of percent escapes, lenient and strict, with and without '+' for a space.
#include "app/percent_decoding.h"

#include <gtest/gtest.h>

namespace server {
namespace {

TEST(PercentDecoding, EscapesAndPlusSignsAndWhatIsNoEscape)
{
    const struct {
        std::string text;
        PlusSign plus;
        std::string lenient;
        bool wellFormed;
    } cases[] = {
        {"a%41b", PlusSign::Stays, "aAb", true},  {"%e2%9D%84", PlusSign::Stays, "\xe2\x9d\x84", true},
        {"a+b", PlusSign::Stays, "a+b", true},    {"a+b", PlusSign::IsSpace, "a b", true},
        {"%2B", PlusSign::IsSpace, "+", true},    {"%0A", PlusSign::Stays, "\n", true},
        {"100%", PlusSign::Stays, "100%", false}, {"%4", PlusSign::Stays, "%4", false},
        {"%zz1", PlusSign::Stays, "%zz1", false}, {"%%41", PlusSign::Stays, "%A", false},
    };
    for (const auto& one : cases) {
        EXPECT_EQ(percentDecoded(one.text, one.plus), one.lenient) << one.text;
        const auto strict = strictlyPercentDecoded(one.text, one.plus);
        EXPECT_EQ(strict.has_value(), one.wellFormed) << one.text;
        if (strict) {
            EXPECT_EQ(*strict, one.lenient) << one.text;
        }
    }
}

} // namespace
} // namespace server
