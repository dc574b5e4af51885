// What goes into the database comes back out unchanged, and what the wire sends stays data.
#include <gtest/gtest.h>

#include <limits>

#include "test_database.h"

namespace server::testing {
namespace {

// Each case runs on SQLite and on PostgreSQL and checks that values bound to ? placeholders come
// back as they went in and that statements act alike on both. The base fixture opens a connection
// to a fresh database, and SetUp then makes the table kept, with one column per kind of value.
// Cases go through run, which fails the test on an error, or straight to db->query where an error
// is the expected outcome. No case sees another's rows, so exact counts can be checked.
class StorageValues : public StorageTest {
protected:
    void SetUp() override {
        // The base has to go first: it opens db, which run needs for the CREATE TABLE.
        StorageTest::SetUp();
        run(dialect(GetParam(),
                    "CREATE TABLE kept (id INTEGER PRIMARY KEY, i BIGINT, r DOUBLE PRECISION, t TEXT, b BLOB)",
                    "CREATE TABLE kept (id BIGSERIAL PRIMARY KEY, i BIGINT, r DOUBLE PRECISION, t TEXT, b BYTEA)"));
    }

    // Stores value in the column of its type and reads it back.
    SqlValue roundTrip(const std::string& column, const SqlValue& value) {
        // A placeholder can stand for a value but not for a column name, so the name is joined
        // into the SQL. RETURNING id gives the key the database assigned, so the read finds this
        // row among those that earlier calls left behind.
        const auto inserted = run("INSERT INTO kept (" + column + ") VALUES (?) RETURNING id", {value});
        // A marker text equals none of the expected values, so the caller's comparison fails
        // instead of this indexing an empty list.
        if (inserted.rows.empty()) return "<nothing inserted>";
        const auto read = run("SELECT " + column + " FROM kept WHERE id = ?", {inserted.rows[0].integer(0)});
        if (read.rows.size() != 1 || read.rows[0].columns.size() != 1) return "<not read back>";
        return read.rows[0].columns[0];
    }
};

TEST_P(StorageValues, EveryKindOfValueComesBackAsItWent) {
    // The integers include both ends of the 64-bit range and 2^53 + 1 = 9007199254740993, which
    // would turn into ...992 on a detour through a double. 5e-324 is the smallest positive double.
    // The last blob spells \x00 in four bytes, which PostgreSQL's hex notation would read as a
    // single zero byte.
    const struct {
        const char* column;
        SqlValue value;
    } cases[] = {
        {"i", std::int64_t{0}},
        {"i", std::int64_t{-1}},
        {"i", std::numeric_limits<std::int64_t>::max()},
        {"i", std::numeric_limits<std::int64_t>::min()},
        {"i", std::int64_t{1} << 53 | 1},  // past what a double holds exactly
        {"r", 0.1},
        {"r", 1.0 / 3.0},
        {"r", -1e300},
        {"r", 5e-324},
        {"t", std::string()},
        {"t", std::string("it's a \"quoted\" name")},
        {"t", std::string("what? and ?\?! and '?'")},
        {"t", std::string("back\\slash; -- not a comment")},
        {"t", std::string("Jul \xE2\x9D\x84 God jul")},
        {"b", Blob{}},
        {"b", Blob{0, 1, 0, 255, 0}},
        {"b", Blob{'\\', 'x', '0', '0'}},
    };
    // Null must come back as null from every column type, not as 0, empty text or an empty blob.
    for (const char* column : {"i", "r", "t", "b"}) {
        SCOPED_TRACE(std::string("null in ") + column);
        EXPECT_EQ(roundTrip(column, nullptr), SqlValue(nullptr));
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("case " + std::to_string(i) + " in column " + cases[i].column);
        // No tolerance is given for the doubles: 0.1 and 1/3 fail if a trip through text drops
        // digits.
        EXPECT_EQ(roundTrip(cases[i].column, cases[i].value), cases[i].value);
    }
}

TEST_P(StorageValues, EveryByteValueSurvivesABlob) {
    Blob all(256);
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop. The blob covers the zero byte, the quote, the backslash and bytes that are not valid
    // UTF-8.
    for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
    EXPECT_EQ(roundTrip("b", all), SqlValue(all));
}

TEST_P(StorageValues, QuestionMarksInQuotedTextAreNotPlaceholders) {
    // The statement holds five question marks but takes one value: only the bare one is a
    // placeholder. The doubled quote in 'it''s ?' is an escaped quote, so that literal runs on to
    // its own ?.
    const auto result = run("SELECT '?', 'it''s ?', ? , '?' || '?'", {std::string("bound")});
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0].text(0), "?");
    EXPECT_EQ(result.rows[0].text(1), "it's ?");
    EXPECT_EQ(result.rows[0].text(2), "bound");
    EXPECT_EQ(result.rows[0].text(3), "??");
}

TEST_P(StorageValues, QuotedNamesAndCommentsMayHoldQuestionMarks) {
    run("CREATE TABLE \"odd?name\" (\"who?\" TEXT)");
    // One value is bound here although there are four question marks: two sit in quoted names and
    // one in the comment. The SELECT below has five and also binds one.
    run("INSERT INTO \"odd?name\" (\"who?\") VALUES (?) -- a trailing ? comment", {std::string("elf")});
    const auto result = run("SELECT \"who?\" FROM \"odd?name\" WHERE \"who?\" = ? /* or ? */", {std::string("elf")});
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0].text(0), "elf");
}

TEST_P(StorageValues, ValuesFitWhateverTheStatementMakesOfThem) {
    // These placeholders have no column to take a type from, so it has to come from the expression
    // around them. substr counts from 1, so 5 and 3 cut "jul" out of "God jul".
    const auto result = run("SELECT substr(?, ?, ?), ? IS NULL, ? + 1, LENGTH(?)",
                            {std::string("God jul"), std::int64_t{5}, std::int64_t{3}, nullptr, std::int64_t{41},
                             std::string("tomte")});
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0].text(0), "jul");
    // PostgreSQL yields a boolean here and SQLite an integer; integer() has to read both as 1.
    EXPECT_EQ(result.rows[0].integer(1), 1);
    EXPECT_EQ(result.rows[0].integer(2), 42);
    EXPECT_EQ(result.rows[0].integer(3), 5);
}

TEST_P(StorageValues, InjectionAttemptsAreStoredAsText) {
    // The texts try to close the literal or to pass as a placeholder; $1 is PostgreSQL's own
    // spelling of one.
    const std::string attacks[] = {
        "x'); DROP TABLE kept; --",
        "' OR '1'='1",
        "\\'; DELETE FROM kept; --",
        "$1",
        "?",
    };
    for (const auto& attack : attacks) run("INSERT INTO kept (t) VALUES (?)", {attack});
    // Five rows show that neither the DROP nor the DELETE inside the texts was carried out.
    EXPECT_EQ(count("kept"), 5);
    for (const auto& attack : attacks) {
        SCOPED_TRACE(attack);
        const auto found = run("SELECT t FROM kept WHERE t = ?", {attack});
        ASSERT_EQ(found.rows.size(), 1u);
        EXPECT_EQ(found.rows[0].text(0), attack);
    }
    // This text was never stored, so as data it matches nothing. Taken as SQL, its condition would
    // be true for all five rows.
    EXPECT_TRUE(run("SELECT t FROM kept WHERE t = ?", {std::string("' OR '1'='1' --")}).rows.empty());
}

TEST_P(StorageValues, ChangedRowsCountsWritesOnly) {
    for (std::int64_t i = 0; i < 3; ++i) run("INSERT INTO kept (i) VALUES (?)", {i});
    // The rows hold 0, 1 and 2, so i < 2 changes two of them.
    EXPECT_EQ(run("UPDATE kept SET t = 'seen' WHERE i < ?", {std::int64_t{2}}).changedRows, 2);
    // The SELECT comes right after a write on purpose: SQLite's own change counter keeps the last
    // write's number, and a stale 2 would show here.
    EXPECT_EQ(run("SELECT * FROM kept").changedRows, 0);
    EXPECT_EQ(run("DELETE FROM kept WHERE i = ?", {std::int64_t{7}}).changedRows, 0);
    EXPECT_EQ(run("DELETE FROM kept").changedRows, 3);
}

TEST_P(StorageValues, UpsertKeepsOneRowPerKey) {
    run("CREATE TABLE best (name TEXT PRIMARY KEY, score BIGINT NOT NULL)");
    // excluded is the row the INSERT proposed. 10 is inserted, 30 replaces it because 30 > 10, and
    // 20 fails the WHERE, which leaves the row alone without an error.
    const std::string upsert =
        "INSERT INTO best (name, score) VALUES (?, ?) "
        "ON CONFLICT (name) DO UPDATE SET score = excluded.score WHERE excluded.score > best.score";
    run(upsert, {std::string("tomte"), std::int64_t{10}});
    run(upsert, {std::string("tomte"), std::int64_t{30}});
    run(upsert, {std::string("tomte"), std::int64_t{20}});
    const auto result = run("SELECT name, score FROM best");
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0].integer(1), 30);
}

TEST_P(StorageValues, AggregatesReadAsNumbers) {
    for (std::int64_t i = 1; i <= 4; ++i) run("INSERT INTO kept (i, r) VALUES (?, ?)", {i, 0.5});
    const auto result = run("SELECT COUNT(*), SUM(i), MAX(i), SUM(r) FROM kept");
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0].integer(0), 4);
    // 1 + 2 + 3 + 4 = 10. PostgreSQL's SUM over BIGINT is a NUMERIC and not a BIGINT, so integer()
    // must cope with that type too.
    EXPECT_EQ(result.rows[0].integer(1), 10);
    EXPECT_EQ(result.rows[0].integer(2), 4);
    EXPECT_DOUBLE_EQ(result.rows[0].real(3), 2.0);
}

TEST_P(StorageValues, AFailedStatementSaysWhyAndNeverQuotesAValue) {
    run("CREATE TABLE names (name TEXT UNIQUE NOT NULL, n BIGINT)");
    const std::string secret = "hunter2-secret";
    run("INSERT INTO names (name) VALUES (?)", {secret});

    const struct {
        const char* why;
        std::string sql;
        std::vector<SqlValue> parameters;
    } failures[] = {
        {"syntax", "SELEC name FROM names", {}},
        {"missing table", "SELECT * FROM nowhere", {}},
        {"duplicate key", "INSERT INTO names (name) VALUES (?)", {secret}},
        {"null into not null", "INSERT INTO names (name, n) VALUES (?, ?)", {nullptr, std::int64_t{1}}},
        {"too few values", "INSERT INTO names (name, n) VALUES (?, ?)", {secret}},
        {"too many values", "SELECT name FROM names WHERE name = ?", {secret, secret}},
        {"two statements", "SELECT 1; SELECT 2", {}},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.why);
        // This calls query directly because run would fail the test on the errors wanted here.
        const auto result = db->query(failure.sql, failure.parameters);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.error.empty());
        // PostgreSQL's detail line for a duplicate key normally quotes the key, so the error text
        // must leave that out.
        EXPECT_EQ(result.error.find(secret), std::string::npos) << result.error;
    }
    EXPECT_EQ(count("names"), 1);
}

TEST_P(StorageValues, AStatementThatFailedRunsAgainWithOtherValues) {
    run("CREATE TABLE names (name TEXT UNIQUE)");
    const std::string insert = "INSERT INTO names (name) VALUES (?)";
    run(insert, {std::string("a")});
    // The insert text stays the same throughout, so a prepared statement kept for it must be
    // usable again after the duplicate key error.
    EXPECT_FALSE(db->query(insert, {std::string("a")}));
    EXPECT_TRUE(db->query(insert, {std::string("b")}));
    EXPECT_EQ(count("names"), 2);
}

TEST_P(StorageValues, AKeptStatementFollowsASchemaChangeMadeElsewhere) {
    run("INSERT INTO kept (i) VALUES (?)", {std::int64_t{1}});
    const std::string everything = "SELECT * FROM kept";
    // Running the statement before the change gives db the chance to keep it with five columns.
    ASSERT_EQ(run(everything).rows.at(0).columns.size(), 5u);
    // The change goes through a second connection, so db is not the one that alters its table.
    auto other = store.connect();
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->query("ALTER TABLE kept ADD COLUMN extra BIGINT"));
    const auto after = run(everything);
    ASSERT_EQ(after.rows.size(), 1u);
    EXPECT_EQ(after.rows[0].columns.size(), 6u);
}

TEST_P(StorageValues, StatementsBuiltOnTheFlyKeepWorkingPastTheCache) {
    for (std::int64_t i = 0; i < 300; ++i) run("INSERT INTO kept (i) VALUES (?)", {i});
    const std::string first = "SELECT COUNT(*) FROM kept WHERE i IN (?)";
    ASSERT_EQ(run(first, {std::int64_t{0}}).rows.at(0).integer(0), 1);
    // Each size gives a new statement text. Size 3 asks for IN (?, ?, ?) with 0, 1 and 2, all of
    // them stored, so the count equals the size.
    for (std::size_t size = 1; size <= 300; ++size) {
        std::string sql = "SELECT COUNT(*) FROM kept WHERE i IN (?";
        std::vector<SqlValue> values{std::int64_t{0}};
        for (std::size_t i = 1; i < size; ++i) {
            sql += ", ?";
            values.emplace_back(static_cast<std::int64_t>(i));
        }
        sql += ")";
        ASSERT_EQ(run(sql, values).rows.at(0).integer(0), static_cast<std::int64_t>(size));
    }
    // The first text runs again after 299 different ones, with another value, and must still work
    // if its prepared statement was dropped meanwhile.
    EXPECT_EQ(run(first, {std::int64_t{299}}).rows.at(0).integer(0), 1);
}

TEST_P(StorageValues, ForeignKeysAreEnforced) {
    run("CREATE TABLE owners (id BIGINT PRIMARY KEY)");
    run("CREATE TABLE pets (owner BIGINT NOT NULL REFERENCES owners (id))");
    run("INSERT INTO owners (id) VALUES (?)", {std::int64_t{1}});
    EXPECT_TRUE(db->query("INSERT INTO pets (owner) VALUES (?)", {std::int64_t{1}}));
    // There is no owner 2. SQLite ignores foreign keys by default until a connection turns them
    // on, so this relies on openDatabase doing that.
    EXPECT_FALSE(db->query("INSERT INTO pets (owner) VALUES (?)", {std::int64_t{2}}));
}

// kindName supplies the last part of the test name, as in
// Backends/StorageValues.ForeignKeysAreEnforced/SQLite. GoogleTest wants these suffixes unique.
INSTANTIATE_TEST_SUITE_P(Backends, StorageValues, ::testing::ValuesIn(allKinds()), kindName);

}  // namespace
}  // namespace server::testing
