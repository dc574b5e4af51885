#pragma once
// Values as libpq takes them. Integers and doubles go as text with their type given; text goes
// untyped so that PostgreSQL reads it as whatever the column is, the way SQLite would; blobs
// go in binary, so a zero byte is just a byte.
#include <postgres_ext.h>

#include <string>
#include <vector>

#include "storage/database.h"

namespace server {

// Type ids of the built-in types (fixed in every PostgreSQL release).
namespace pg_type {
constexpr Oid kBool = 16;
constexpr Oid kBytea = 17;
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kText = 25;
constexpr Oid kOid = 26;
constexpr Oid kFloat4 = 700;
constexpr Oid kFloat8 = 701;
constexpr Oid kNumeric = 1700;
}  // namespace pg_type

struct BoundParameters {
    std::vector<Oid> types;
    std::vector<std::string> texts;
    std::vector<const char*> values;  // point into texts or into the blobs bound
    std::vector<int> lengths;
    std::vector<int> formats;
    // One letter per value kind: a statement is prepared once per text and signature.
    std::string signature;
};

// False with error when a value cannot travel as it is.
bool bindParameters(const std::vector<SqlValue>& parameters, BoundParameters& bound, std::string& error);

// The text PostgreSQL reads back as exactly value.
std::string doubleText(double value);

}  // namespace server
