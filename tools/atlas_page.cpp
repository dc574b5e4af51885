/*
 * Turns placed pictures into one texture page and the plist that says where each frame lies.
 * composePage copies the pixels to their places and premultiplies the finished page; frameList
 * writes the same rectangles as text. Both match pictures and placements by index, so the layout
 * must be made from the same pictures in the same order, and its placements must lie inside the
 * page.
 */
#include "atlas_page.h"

#include <tinyxml2.h>

#include <algorithm>

namespace atlas {
namespace {

std::string pair(int a, int b) { return "{" + std::to_string(a) + "," + std::to_string(b) + "}"; }

// A plist dict is a flat run of keys, each directly followed by its value, so the two elements are
// written together.
void keyValue(tinyxml2::XMLPrinter& printer, const char* key, const std::string& value)
{
    printer.OpenElement("key");
    printer.PushText(key);
    printer.CloseElement();
    printer.OpenElement("string");
    printer.PushText(value.c_str());
    printer.CloseElement();
}

} // namespace

// The renderer undoes this on load; storing premultiplied pixels keeps the soft edges of the art
// from turning dark when the page is filtered.
void premultiply(std::vector<uint8_t>& rgba)
{
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const unsigned alpha = rgba[i + 3];
        // Adding 127 rounds to the nearest value: 100 at alpha 130 is 50.98 and becomes 51, where
        // plain division gives 50. Alpha 255 changes nothing. A second pass would darken soft
        // edges again, so a page goes through once.
        for (size_t c = 0; c < 3; ++c) rgba[i + c] = static_cast<uint8_t>((rgba[i + c] * alpha + 127) / 255);
    }
}

engine::RgbaImage composePage(const std::vector<Picture>& pictures, const atlas::PageLayout& layout)
{
    engine::RgbaImage page;
    page.width = layout.width;
    page.height = layout.height;
    // Has to agree with the premultiply call at the end, since the reader of the image goes by
    // this flag.
    page.premultiplied = true;
    // Starts with zeros, so the padding and unused corners stay fully transparent.
    page.rgba.assign(static_cast<size_t>(layout.width) * layout.height * 4, 0);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Picture& picture = pictures[i];
        const atlas::Placement& at = layout.placements[i];
        for (int y = 0; y < picture.height; ++y) {
            const auto source = picture.rgba.begin() + static_cast<std::ptrdiff_t>(y) * picture.width * 4;
            // Pixel offset times 4 bytes: on a page 100 wide, the first row of a picture at (2, 2)
            // starts at (2 * 100 + 2) * 4 = 808.
            const auto target =
                page.rgba.begin() + (static_cast<std::ptrdiff_t>(at.y + y) * layout.width + at.x) * 4;
            std::copy_n(source, picture.width * 4, target);
        }
    }
    premultiply(page.rgba);
    return page;
}

std::string frameList(const std::vector<Picture>& pictures, const atlas::PageLayout& layout,
                      const std::string& textureName)
{
    tinyxml2::XMLPrinter printer;
    printer.PushDeclaration("xml version=\"1.0\" encoding=\"UTF-8\"");
    printer.OpenElement("plist");
    printer.PushAttribute("version", "1.0");
    printer.OpenElement("dict");
    printer.OpenElement("key");
    printer.PushText("frames");
    printer.CloseElement();
    printer.OpenElement("dict");
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Picture& picture = pictures[i];
        const atlas::Placement& at = layout.placements[i];
        printer.OpenElement("key");
        printer.PushText(picture.frameName.c_str());
        printer.CloseElement();
        printer.OpenElement("dict");
        keyValue(printer, "frame", "{" + pair(at.x, at.y) + "," + pair(picture.width, picture.height) + "}");
        // Pictures are packed whole and upright, so the offset is zero, nothing is rotated and the
        // source rectangle is the full size.
        keyValue(printer, "offset", "{0,0}");
        printer.OpenElement("key");
        printer.PushText("rotated");
        printer.CloseElement();
        printer.OpenElement("false");
        printer.CloseElement();
        keyValue(printer, "sourceColorRect", "{{0,0}," + pair(picture.width, picture.height) + "}");
        keyValue(printer, "sourceSize", pair(picture.width, picture.height));
        printer.CloseElement();
    }
    printer.CloseElement();
    printer.OpenElement("key");
    printer.PushText("metadata");
    printer.CloseElement();
    printer.OpenElement("dict");
    printer.OpenElement("key");
    printer.PushText("format");
    printer.CloseElement();
    printer.OpenElement("integer");
    printer.PushText(2);
    printer.CloseElement();
    keyValue(printer, "size", pair(layout.width, layout.height));
    keyValue(printer, "textureFileName", textureName);
    // These three close the metadata dict, the outer dict and the plist.
    printer.CloseElement();
    printer.CloseElement();
    printer.CloseElement();
    // The text belongs to the printer; the returned string copies it before the printer is
    // destroyed.
    return printer.CStr();
}

} // namespace atlas
