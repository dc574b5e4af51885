/*
 * Builds a packed one-bit mask from a picture and shares it by path. A lookup scans a
 * function-local list and decodes the picture when no entry matches. The list holds one reference
 * to each mask it stores, and retain and release adjust the count for users on top of that, so
 * releasing can tell when the list is the last holder.
 */
#include "platformer/objects/cache_line_map.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/render/image.h"

namespace {

std::vector<engine::RefPtr<CacheLineMap>>& cacheList()
{
    static std::vector<engine::RefPtr<CacheLineMap>> list;
    return list;
}

} // namespace

bool CacheLineMap::initWith(const std::string& path, int width, int height)
{
    if (width < 0 || height < 0) return false;
    path_ = path;
    width_ = width;
    height_ = height;
    // Rounded up to whole bytes: a 10 by 3 mask has 30 bits and takes (30 + 7) / 8 = 4 bytes.
    bits_.assign((static_cast<size_t>(width) * static_cast<size_t>(height) + 7) / 8, 0);
    return true;
}

void CacheLineMap::set(int i, int value)
{
    // Pixel 13 is bit 5 of byte 1.
    const uint8_t bit = static_cast<uint8_t>(1u << (i % 8));
    uint8_t& byte = bits_[static_cast<size_t>(i / 8)];
    byte = value ? static_cast<uint8_t>(byte | bit) : static_cast<uint8_t>(byte & ~bit);
}

int CacheLineMap::get2(int x, int y) const
{
    // Without the x test, x == width_ would read the first pixel of the next row.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return get(x + y * width_);
}

CacheLineMap* getCacheLineMapByPath(const std::string& path)
{
    auto& list = cacheList();
    for (const auto& mask : list)
        if (mask->getPath() == path) return mask.get();

    auto image = engine::makeRef<engine::Image>();
    if (!image->initWithImageFile(path)) return nullptr;
    engine::log("size_image = %ld; getBitPerPixel = %d", static_cast<long>(image->getDataLen()),
                image->getBitsPerPixel());
    const int width = image->getWidth();
    const int height = image->getHeight();
    const size_t bytesPerPixel = static_cast<size_t>(image->getBitsPerPixel() / 8);
    const uint8_t* data = image->getData();
    auto mask = engine::makeRef<CacheLineMap>();
    mask->initWith(path, width, height);
    // The picture's rows run top to bottom; the mask's row 0 is the bottom, as in the level.
    for (int row = 0; row < height; ++row) {
        const uint8_t* line = data + static_cast<size_t>(height - 1 - row) * static_cast<size_t>(width) * bytesPerPixel;
        // The first byte of a pixel decides: nonzero is solid, and the other channels are ignored.
        for (int x = 0; x < width; ++x) mask->set2(x, row, line[static_cast<size_t>(x) * bytesPerPixel] != 0);
    }
    list.push_back(mask);
    return mask.get();
}

void retainCacheLine(CacheLineMap* mask)
{
    if (mask) mask->retain();
}

void releaseCacheLine(CacheLineMap* mask)
{
    if (!mask) return;
    mask->release();
    // The list's reference keeps a listed mask alive through the release above, so a count of 1
    // means that no user is left.
    if (mask->getReferenceCount() != 1) return;
    auto& list = cacheList();
    auto it = std::find_if(list.begin(), list.end(), [mask](const auto& listed) { return listed.get() == mask; });
    if (it != list.end()) list.erase(it);
}

bool isCacheLineListed(const std::string& path)
{
    const auto& list = cacheList();
    return std::any_of(list.begin(), list.end(), [&path](const auto& mask) { return mask->getPath() == path; });
}
