/*
 * Reads the columns of a result row as the type the caller asks for, whichever kind the database
 * returned. Integers and doubles stand in for each other, and so do text and blobs, but a number
 * is not turned into text. A null, a column past the end or a kind that does not fit gives zero or
 * an empty value, so isNull is needed to tell a null from a real zero.
 */
#include "storage/database.h"

namespace server {

namespace {

template <typename T>
const T* columnAs(const SqlRow& row, std::size_t column) {
    if (column >= row.columns.size()) return nullptr;
    return std::get_if<T>(&row.columns[column]);
}

}  // namespace

bool SqlRow::isNull(std::size_t column) const {
    return column >= columns.size() || std::holds_alternative<std::nullptr_t>(columns[column]);
}

std::int64_t SqlRow::integer(std::size_t column) const {
    if (const auto* value = columnAs<std::int64_t>(*this, column)) return *value;
    // Drops the fraction: 2.9 gives 2 and -2.9 gives -2.
    if (const auto* value = columnAs<double>(*this, column)) return static_cast<std::int64_t>(*value);
    return 0;
}

double SqlRow::real(std::size_t column) const {
    if (const auto* value = columnAs<double>(*this, column)) return *value;
    if (const auto* value = columnAs<std::int64_t>(*this, column)) return static_cast<double>(*value);
    return 0;
}

std::string SqlRow::text(std::size_t column) const {
    if (const auto* value = columnAs<std::string>(*this, column)) return *value;
    if (const auto* value = columnAs<Blob>(*this, column)) return {value->begin(), value->end()};
    return {};
}

Blob SqlRow::blob(std::size_t column) const {
    if (const auto* value = columnAs<Blob>(*this, column)) return *value;
    if (const auto* value = columnAs<std::string>(*this, column)) return {value->begin(), value->end()};
    return {};
}

}  // namespace server
