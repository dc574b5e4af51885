// The `?` of a statement becomes PostgreSQL's `$n` only where it is a placeholder.
#include "storage/postgres_placeholders.h"

#include <gtest/gtest.h>

namespace server {
namespace {

struct NumberingCase {
    const char* name;
    const char* sql;
    const char* numbered;
    int parameters;
};

class PlaceholderNumbering : public ::testing::TestWithParam<NumberingCase> {};

TEST_P(PlaceholderNumbering, NumbersOnlyRealPlaceholders) {
    const auto& c = GetParam();
    const auto result = numberPlaceholders(c.sql);
    EXPECT_EQ(result.text, c.numbered);
    EXPECT_EQ(result.parameters, c.parameters);
}

const NumberingCase kNumberingCases[] = {
    {"None", "SELECT 1", "SELECT 1", 0},
    {"InOrder", "INSERT INTO t (a, b, c) VALUES (?, ?,?)", "INSERT INTO t (a, b, c) VALUES ($1, $2,$3)", 3},
    {"PastNine", "VALUES (?,?,?,?,?,?,?,?,?,?,?)", "VALUES ($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11)", 11},
    {"InsideText", "SELECT '?', ?", "SELECT '?', $1", 1},
    {"DoubledQuoteInText", "SELECT 'it''s ?', ?", "SELECT 'it''s ?', $1", 1},
    {"BackslashInPlainText", "SELECT 'a\\', ?", "SELECT 'a\\', $1", 1},
    {"EscapeString", "SELECT E'it\\'s ?', ?", "SELECT E'it\\'s ?', $1", 1},
    {"QuotedName", "SELECT \"who?\" FROM \"t\"\"?\" WHERE x = ?", "SELECT \"who?\" FROM \"t\"\"?\" WHERE x = $1", 1},
    {"LineComment", "SELECT ? -- why?\n, ?", "SELECT $1 -- why?\n, $2", 2},
    {"LineCommentAtEnd", "SELECT ? -- why?", "SELECT $1 -- why?", 1},
    {"NestedBlockComment", "SELECT /* a /* ? */ ? */ ?", "SELECT /* a /* ? */ ? */ $1", 1},
    {"DollarQuoted", "SELECT $$ ? $$, ?", "SELECT $$ ? $$, $1", 1},
    {"TaggedDollarQuote", "SELECT $x$ $$ ? $x$, ?", "SELECT $x$ $$ ? $x$, $1", 1},
    {"IdentifierWithDollar", "SELECT a$b, ?", "SELECT a$b, $1", 1},
    {"UnclosedText", "SELECT ?, 'open ?", "SELECT $1, 'open ?", 1},
    {"MinusIsNotAComment", "SELECT ? - ?", "SELECT $1 - $2", 2},
    {"AdjacentMarks", "SELECT ??", "SELECT $1$2", 2},
};

INSTANTIATE_TEST_SUITE_P(Statements, PlaceholderNumbering, ::testing::ValuesIn(kNumberingCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
}  // namespace server
