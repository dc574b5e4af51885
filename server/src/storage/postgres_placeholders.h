#pragma once
// Statements are written with SQLite's `?`; PostgreSQL wants `$1`, `$2`, ... A question mark
// inside quoted text, a quoted name or a comment is part of it and stays as it is.
#include <string>
#include <string_view>

namespace server {

struct NumberedStatement {
    std::string text;
    int parameters = 0;
};

NumberedStatement numberPlaceholders(std::string_view sql);

}  // namespace server
