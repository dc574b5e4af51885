/*
 * Rewrites a statement's question marks as numbered placeholders in one pass from left to right.
 * At each position the loop checks whether a quoted run or a comment starts there; if so, a skip
 * helper finds its end and the whole run is copied untouched. Whatever is left is copied byte by
 * byte, apart from the question marks. A run that is never closed reaches to the end of the
 * statement.
 */
#include "storage/postgres_placeholders.h"

#include <cctype>

namespace server {

namespace {

// Bytes from 0x80 up are parts of UTF-8 letters, which PostgreSQL allows in names. The casts keep
// a negative char out of isalnum, where it would be undefined.
bool isIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// Index just past the quoted run that starts at begin with quote; a doubled quote is one
// quote of the text, and with backslashEscapes (E'...') a backslash takes the next byte along.
std::size_t skipQuoted(std::string_view sql, std::size_t begin, char quote, bool backslashEscapes) {
    std::size_t i = begin + 1;
    while (i < sql.size()) {
        if (backslashEscapes && sql[i] == '\\') {
            // May step past the end when the backslash is the last byte; the loop then stops and
            // the size is returned.
            i += 2;
            continue;
        }
        if (sql[i] == quote) {
            if (i + 1 < sql.size() && sql[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return sql.size();
}

// PostgreSQL block comments nest.
std::size_t skipBlockComment(std::string_view sql, std::size_t begin) {
    int depth = 0;
    std::size_t i = begin;
    while (i + 1 < sql.size()) {
        if (sql[i] == '/' && sql[i + 1] == '*') {
            ++depth;
            i += 2;
        } else if (sql[i] == '*' && sql[i + 1] == '/') {
            i += 2;
            if (--depth == 0) return i;
        } else {
            ++i;
        }
    }
    return sql.size();
}

// $tag$ ... $tag$; zero when what starts at begin is no dollar quote (a $1 say).
std::size_t skipDollarQuoted(std::string_view sql, std::size_t begin) {
    std::size_t i = begin + 1;
    if (i < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i]))) return 0;
    while (i < sql.size() && isIdentifierChar(sql[i])) ++i;
    if (i >= sql.size() || sql[i] != '$') return 0;
    // The tag keeps both dollar signs, so $a$ is closed by $a$ alone and a $$ inside it is plain
    // text.
    const std::string_view tag = sql.substr(begin, i - begin + 1);
    const std::size_t close = sql.find(tag, i + 1);
    return close == std::string_view::npos ? sql.size() : close + tag.size();
}

}  // namespace

NumberedStatement numberPlaceholders(std::string_view sql) {
    NumberedStatement numbered;
    numbered.text.reserve(sql.size() + 8);
    std::size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        std::size_t end = i;
        if (c == '\'') {
            // The E must stand alone: in E'it\'s ?' the backslash hides the quote, while an E that
            // ends a longer word is no prefix.
            const bool escapes = i > 0 && (sql[i - 1] == 'E' || sql[i - 1] == 'e') &&
                                 (i < 2 || !isIdentifierChar(sql[i - 2]));
            end = skipQuoted(sql, i, '\'', escapes);
        } else if (c == '"') {
            end = skipQuoted(sql, i, '"', false);
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            end = sql.find('\n', i);
            if (end == std::string_view::npos) end = sql.size();
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            end = skipBlockComment(sql, i);
        } else if (c == '$' && (i == 0 || !isIdentifierChar(sql[i - 1]))) {
            end = skipDollarQuoted(sql, i);
            // No dollar quote after all, so the sign is copied like any other character.
            if (end == 0) end = i;
        }
        if (end > i) {
            numbered.text.append(sql.substr(i, end - i));
            i = end;
            continue;
        }
        if (c == '?') {
            numbered.text += '$';
            // Counts from one: "a = ? AND b = '?' AND c = ?" becomes "a = $1 AND b = '?' AND c =
            // $2", with parameters at 2.
            numbered.text += std::to_string(++numbered.parameters);
        } else {
            numbered.text += c;
        }
        ++i;
    }
    return numbered;
}

}  // namespace server
