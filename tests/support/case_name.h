#pragma once
// Cases described in words ("hovering, landed on") become test names the test list can show:
// each word capitalised and joined, anything but letters and digits dropped.
#include <cctype>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

inline std::string caseNameFromWords(std::string_view words)
{
    std::string name;
    bool wordStart = true;
    for (char c : words) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u)) {
            wordStart = true;
            continue;
        }
        name += wordStart ? static_cast<char>(std::toupper(u)) : c;
        wordStart = false;
    }
    return name;
}

// The name generator for a table whose cases carry their description in `name`.
struct CaseNamedByWords {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        return caseNameFromWords(info.param.name);
    }
};
