/*
 * Draws an avatar from a name: a coloured disc with a darker rim on a dark ground, bearing the
 * name's first letter or digit in white, encoded as a PNG. The name picks the glyph and, through a
 * hash, the disc's colour. The glyph's grid is turned into line segments once; every pixel is then
 * sampled against disc, rim and segments, and the colours are mixed by the share each one covers.
 * No state is kept between calls.
 */
#include "facebook/avatar_png.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <vector>

namespace server {

namespace {

struct Rgb {
    std::uint8_t r, g, b;
};

constexpr Rgb kSky{0x0b, 0x1a, 0x3a};
constexpr Rgb kSnow{0xff, 0xff, 0xff};
// Warm and festive discs from the game's palette; all of them carry white text well.
constexpr std::array<Rgb, 6> kDiscColours{{
    {0xd7, 0x26, 0x3d},  // hero red
    {0x3f, 0x7f, 0x6f},  // pine green
    {0x6b, 0x4c, 0x9a},  // troll purple
    {0x3c, 0x6a, 0xa8},  // near hills
    {0x8a, 0x5a, 0x34},  // wood
    {0xb8, 0x86, 0x0b},  // coin rim
}};

// A 5 × 7 grid per glyph, drawn with round strokes between neighbouring cells.
struct Glyph {
    char letter;
    // Rows run from top to bottom, with '#' for a lit cell. Each must have five characters,
    // because strokesOf checks the column against 5 and not against the string's length.
    std::array<const char*, 7> rows;
};

constexpr Glyph kGlyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."}},
    {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
};

// Leading characters that are neither letters nor digits are skipped: "-7b" gives '7', and an
// empty name or one of punctuation alone gives '?'. In the C locale the bytes of a non-ASCII UTF-8
// letter are skipped too, so "Åse" gives 'S'.
const Glyph& glyphFor(const std::string& name) {
    // Taking the character as unsigned char matters: isalnum is undefined for the negative values
    // a plain char may hold.
    const auto first = std::find_if(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c); });
    const char letter = first == name.end() ? '?' : static_cast<char>(std::toupper(static_cast<unsigned char>(*first)));
    for (const auto& glyph : kGlyphs)
        if (glyph.letter == letter) return glyph;
    // The fallback is the last table entry, so '?' must stay at the end.
    return kGlyphs[std::size(kGlyphs) - 1];
}

Rgb discColourFor(const std::string& name) {
    std::uint32_t hash = 2166136261u;  // FNV-1a: stable across runs and builds
    // The product wraps at 32 bits, as the hash requires. An empty name skips the loop, and
    // 2166136261 % 6 is 1, the pine green. Reordering or resizing the palette gives existing names
    // other colours.
    for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
    return kDiscColours[hash % kDiscColours.size()];
}

// The glyph's strokes as segments between lit cells (a lone cell is a segment to itself), in
// cell units with the glyph's centre at the origin.
struct Segment {
    float ax, ay, bx, by;
};

// Each lit cell adds itself as a point and then looks only right, down and to the two lower
// diagonals, so a neighbouring pair is joined once and not again from its other end.
std::vector<Segment> strokesOf(const Glyph& glyph) {
    // Cells outside the grid count as dark, so those at the edge can look at their neighbours
    // without a check of their own.
    auto lit = [&](int column, int row) {
        return column >= 0 && column < 5 && row >= 0 && row < 7 && glyph.rows[row][column] == '#';
    };
    std::vector<Segment> strokes;
    for (int row = 0; row < 7; ++row) {
        for (int column = 0; column < 5; ++column) {
            if (!lit(column, row)) continue;
            // Column 2 of row 3 is the middle cell, so x runs from -2 to 2 and y from -3 to 3,
            // growing downwards.
            const float x = column - 2.0f, y = row - 3.0f;
            strokes.push_back({x, y, x, y});
            constexpr int kNeighbours[4][2] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}};
            for (const auto& step : kNeighbours) {
                // A diagonal only where no straight path joins the two cells already.
                const bool diagonal = step[0] != 0 && step[1] != 0;
                if (!lit(column + step[0], row + step[1])) continue;
                // In 'N', the cell at column 1 of row 1 joins column 2 of row 2 diagonally, as
                // both cells beside that path are dark. Column 0 of row 0 does not join column 1
                // of row 1, because column 0 of row 1 already links them.
                if (diagonal && (lit(column + step[0], row) || lit(column, row + step[1]))) continue;
                strokes.push_back({x, y, x + step[0], y + step[1]});
            }
        }
    }
    return strokes;
}

// Projects the point onto the segment's line and clamps the position to its ends, which is what
// makes stroke ends round. From (0,0) to (1,0), the point (3,0) gives t = 3, clamped to 1, and a
// distance of 2. A lone cell has length 0, so t stays 0 instead of dividing by zero.
float distanceToSegment(float px, float py, const Segment& s) {
    const float dx = s.bx - s.ax, dy = s.by - s.ay;
    const float lengthSquared = dx * dx + dy * dy;
    float t = lengthSquared > 0 ? ((px - s.ax) * dx + (py - s.ay) * dy) / lengthSquared : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(px - (s.ax + t * dx), py - (s.ay + t * dy));
}

// libpng calls this for each piece of output; its io pointer is the string given to
// png_set_write_fn.
void appendToString(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

std::string encodePng(const std::vector<std::uint8_t>& rgb, int width, int height) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // On an error libpng jumps back here, the structs are freed and the result is an empty string,
    // so the writing calls must stay below this line. The jump runs no destructors, so no object
    // that needs one may be created after it. A null info is tested first, since png may then be
    // null too.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return {};
    }
    png_set_write_fn(png, &out, appendToString, nullptr);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are packed at three bytes a pixel without padding, matching the buffer avatarPng fills.
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgb.data() + static_cast<std::size_t>(y) * width * 3));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace

std::string avatarPng(const std::string& name, int width, int height) {
    // Zero and negative sizes become 1, which keeps cell above zero for the divisions below.
    width = std::clamp(width, 1, kLargestAvatarSide);
    height = std::clamp(height, 1, kLargestAvatarSide);
    const Rgb disc = discColourFor(name);
    const auto strokes = strokesOf(glyphFor(name));

    const float side = static_cast<float>(std::min(width, height));
    const float centreX = width / 2.0f, centreY = height / 2.0f;
    // At 128 by 128 the radius is 58.88, leaving about 5 pixels of sky at each side.
    const float radius = side * 0.46f;
    // The rim grows with the avatar, 4 pixels at 256, and stays at 1.5 for sides under 96.
    const float outline = std::max(1.5f, side / 64.0f);  // about 2 px: the darker rim of the disc
    const Rgb rim{static_cast<std::uint8_t>(disc.r * 0.65f), static_cast<std::uint8_t>(disc.g * 0.65f),
                  static_cast<std::uint8_t>(disc.b * 0.65f)};
    // At a side of 128 a cell is 9.6 pixels; six cells between the outer rows plus two stroke
    // radii make 7.1 cells, about 68 pixels, in a disc 118 across.
    const float cell = side * 0.075f;  // the glyph is about half the disc tall
    const float strokeRadius = 0.55f;  // in cells: neighbouring strokes merge
    constexpr int kSamples = 4;        // per axis, for smooth edges

    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int inDisc = 0, inRim = 0, inGlyph = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Samples lie at 1/8, 3/8, 5/8 and 7/8 of the pixel, measured from the image's
                    // centre.
                    const float px = x + (sx + 0.5f) / kSamples - centreX;
                    const float py = y + (sy + 0.5f) / kSamples - centreY;
                    const float distance = std::sqrt(px * px + py * py);
                    if (distance > radius) continue;
                    // The rim is settled before the glyph is tried, so lettering cannot cover it.
                    if (distance > radius - outline) {
                        ++inRim;
                        continue;
                    }
                    ++inDisc;
                    const float gx = px / cell, gy = py / cell;
                    // Strokes reach at most 2.55 cells sideways and 3.55 up or down, so this box
                    // only saves work. A thicker stroke or a larger grid would need a wider box.
                    if (std::abs(gx) > 3.0f || std::abs(gy) > 4.0f) continue;
                    for (const auto& stroke : strokes) {
                        if (distanceToSegment(gx, gy, stroke) <= strokeRadius) {
                            // One hit is enough: counting overlapping strokes separately would
                            // push inGlyph above inDisc and make the disc's share negative.
                            ++inGlyph;
                            break;
                        }
                    }
                }
            }
            constexpr float kAll = kSamples * kSamples;
            // Glyph samples are counted in inDisc as well, hence the subtraction. With 2 samples
            // in the rim and 10 in the disc, 3 of them on the glyph, the shares are 2/16, 7/16 and
            // 3/16, and the sky gets the remaining 4/16. They add up to 1, so a blended channel
            // stays within 0 to 255.
            const float rimShare = inRim / kAll, discShare = (inDisc - inGlyph) / kAll, glyphShare = inGlyph / kAll;
            const float skyShare = 1.0f - rimShare - discShare - glyphShare;
            auto blend = [&](std::uint8_t Rgb::*channel) {
                return static_cast<std::uint8_t>(std::lround(kSky.*channel * skyShare + rim.*channel * rimShare +
                                                             disc.*channel * discShare + kSnow.*channel * glyphShare));
            };
            std::uint8_t* pixel = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            pixel[0] = blend(&Rgb::r);
            pixel[1] = blend(&Rgb::g);
            pixel[2] = blend(&Rgb::b);
        }
    }
    return encodePng(rgb, width, height);
}

}  // namespace server
