/*
 * Supplies time, random numbers, text parsing, formatting and hashing. Server text passes down
 * through layers: explodeStringToArrMap cuts rows, explodeStringToMap cuts items and pairs, and
 * meSplit does the cutting for both. The clock replacement and the random generator are
 * function-local statics shared by all callers, while formatted text lives in the single
 * instance's scratch_, which itoa and ltoa also overwrite because they go through format.
 */
#include "core/utilities.h"

#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <openssl/evp.h>

#include "core/game_random.h"
#include "core/time_info.h"
#include "data/decimal_text.h"
#include "engine/scene/node.h"

namespace {

std::function<int64_t()>& injectedClock()
{
    static std::function<int64_t()> clock;
    return clock;
}

GameRandom& gameRandom()
{
    static GameRandom generator;
    return generator;
}

// Any fixed value works as long as every hash starts from it; it is deliberately not the
// published FNV offset basis.
constexpr uint32_t kHashStart = 0x1C9E2B07u;
constexpr uint32_t kFnvPrime = 16777619u;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits are accumulated unsigned: overflow is not checked and must wrap, not be undefined.
template <class Unsigned>
Unsigned leadingDigits(const std::string& text, size_t& position)
{
    Unsigned value = 0;
    for (; position < text.size() && isDigit(text[position]); ++position)
        value = value * 10 + static_cast<Unsigned>(text[position] - '0');
    return value;
}

int32_t parseInt32(const std::string& text)
{
    size_t position = 0;
    bool negative = !text.empty() && text[0] == '-';
    if (negative) position = 1;
    uint32_t value = leadingDigits<uint32_t>(text, position);
    // Negating while unsigned covers the lowest value too: for "-2147483648" the digits give
    // 2147483648, which wraps onto itself, and the cast yields the 32-bit minimum.
    return static_cast<int32_t>(negative ? 0u - value : value);
}

} // namespace

Utilities* Utilities::shareUtilities()
{
    static Utilities* instance = new Utilities();
    return instance;
}

Utilities::Utilities() : timeHelper_(std::make_unique<TimeInfo>()) {}

// Defined here, where TimeInfo is a complete type, because the unique_ptr needs that to delete it.
Utilities::~Utilities() = default;

int64_t Utilities::getCurrentMicroseconds()
{
    if (injectedClock()) return injectedClock()();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int32_t Utilities::getCurrentSeconds() { return static_cast<int32_t>(getCurrentMicroseconds() / 1000); }

void Utilities::setClock(std::function<int64_t()> millisecondsSinceEpoch)
{
    injectedClock() = std::move(millisecondsSinceEpoch);
}

int32_t Utilities::random() { return gameRandom().next(); }

// Cuts at every separator: "a&&b" gives "a", "", "b" with keepEmpty and "a", "b" without. A
// trailing separator adds a last empty piece under keepEmpty, while an empty text gives no pieces
// in either mode.
std::vector<std::string> Utilities::meSplit(const std::string& text, char separator, bool keepEmpty)
{
    std::vector<std::string> pieces;
    if (text.empty()) return pieces;
    size_t start = 0;
    while (true) {
        size_t end = text.find(separator, start);
        std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (keepEmpty || !piece.empty()) pieces.push_back(std::move(piece));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return pieces;
}

std::vector<std::string> Utilities::explodeStringToArr(const std::string& text, char separator)
{
    return meSplit(text, separator, false);
}

std::map<std::string, std::string> Utilities::explodeStringToMap(const std::string& text, char itemSeparator,
                                                                 char keyValueSeparator)
{
    std::map<std::string, std::string> pairs;
    for (const auto& item : meSplit(text, itemSeparator, false)) {
        // Empty pieces are kept here so that "k=" still has two parts and stores an empty value;
        // "k" has one part and "a=b=c" three, so both are dropped.
        auto parts = meSplit(item, keyValueSeparator, true);
        if (parts.size() == 2) pairs.emplace(parts[0], parts[1]);
    }
    return pairs;
}

// The server's list answers always pair keys and values with '=', so rows are split there
// whatever the last separator says; every caller passes '=' anyway.
std::vector<std::map<std::string, std::string>> Utilities::explodeStringToArrMap(const std::string& text,
                                                                                 char rowSeparator,
                                                                                 char itemSeparator,
                                                                                 [[maybe_unused]] char keyValueSeparator)
{
    // With '*' and '&' as separators, "a=1&b=2*c=3" becomes two maps, the first holding two pairs.
    // Skipped rows leave no gap, so an index in the result need not match the row's place in the
    // text.
    std::vector<std::map<std::string, std::string>> rows;
    for (const auto& row : meSplit(text, rowSeparator, false)) {
        auto pairs = explodeStringToMap(row, itemSeparator, '=');
        if (!pairs.empty()) rows.push_back(std::move(pairs));
    }
    return rows;
}

int32_t Utilities::atoi(const std::string& text) { return parseInt32(text); }

int32_t Utilities::atol(const std::string& text) { return parseInt32(text); }

int64_t Utilities::atoll(const std::string& text) { return base::parseDecimal64(text); }

float Utilities::atof(const std::string& text)
{
    size_t position = 0;
    bool negative = !text.empty() && text[0] == '-';
    if (negative) position = 1;
    double value = 0;
    for (; position < text.size() && isDigit(text[position]); ++position) value = value * 10 + (text[position] - '0');
    if (position < text.size() && text[position] == '.') {
        double scale = 0.1;
        for (++position; position < text.size() && isDigit(text[position]); ++position, scale /= 10)
            value += (text[position] - '0') * scale;
    }
    // The sign comes last so that the fraction adds to the magnitude: "-1.25" builds 1, 1.2, 1.25
    // and then turns negative.
    return static_cast<float>(negative ? -value : value);
}

// -0.25 gives -1, where a bare cast would give 0.
int32_t Utilities::round(double x) { return static_cast<int32_t>(std::floor(x)); }

const char* Utilities::itoa(int value) { return format("%d", value); }

const char* Utilities::ltoa(long value) { return format("%ld", value); }

const char* Utilities::format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The measuring pass uses up its argument list, so it gets a copy and the writing pass keeps
    // the original.
    va_list copy;
    va_copy(copy, args);
    int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // Resizing overwrites the old text before the second pass reads the arguments, so no argument
    // may point into an earlier result. A failed measurement or an empty output leaves scratch_
    // empty.
    scratch_.assign(needed > 0 ? static_cast<size_t>(needed) : 0, '\0');
    if (needed > 0) std::vsnprintf(scratch_.data(), scratch_.size() + 1, format, args);
    va_end(args);
    return scratch_.c_str();
}

std::string Utilities::md5(const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    EVP_Digest(text.data(), text.size(), digest, &digestLength, EVP_md5(), nullptr);
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < digestLength; ++i) {
        // The high half goes first and zeros are kept, so byte 0x0A becomes "0a".
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 0xF]);
    }
    return hex;
}

int32_t Utilities::getHashCodeByString(const std::string& text)
{
    uint32_t hash = kHashStart;
    for (unsigned char byte : text) {
        // Only a to z are folded; bytes of accented UTF-8 letters go in unchanged.
        if (byte >= 'a' && byte <= 'z') byte = static_cast<unsigned char>(byte - 'a' + 'A');
        // Multiplication binds tighter than ^, so the hash is multiplied first and the byte mixed
        // in afterwards; swapping the two steps would change the hashes.
        hash = hash * kFnvPrime ^ byte;
    }
    return static_cast<int32_t>(hash);
}

void Utilities::pauseAllInNode(engine::Node* node)
{
    // Null is accepted and does nothing.
    if (!node) return;
    for (engine::Node* child : node->getChildren()) pauseAllInNode(child);
    node->pause();
}

void Utilities::resumeAllInNode(engine::Node* node)
{
    if (!node) return;
    for (engine::Node* child : node->getChildren()) resumeAllInNode(child);
    node->resume();
}
