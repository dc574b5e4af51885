#pragma once
// The one-bit solid shape of a slope, made from a mask picture (one pixel per point, white
// ground on black), and the process-wide cache that lets every slope drawn from the same picture
// share one mask. Game thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ref.h"

class CacheLineMap : public engine::Ref {
public:
    bool initWith(const std::string& path, int width, int height);

    const std::string& getPath() const { return path_; }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }

    // Bit i is pixel (i mod width, i div width); row 0 is the picture's bottom row.
    int get(int i) const { return (bits_[static_cast<size_t>(i / 8)] >> (i % 8)) & 1; }
    void set(int i, int value);
    // The pixel, or 0 anywhere outside the mask.
    int get2(int x, int y) const;
    void set2(int x, int y, int value) { set(x + y * width_, value); }

private:
    std::string path_;
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> bits_;
};

// The cached mask of the picture, made on first use; null when the picture cannot be loaded. The
// cache keeps its own reference: a caller that keeps the mask takes one with retainCacheLine.
CacheLineMap* getCacheLineMapByPath(const std::string& path);
void retainCacheLine(CacheLineMap* mask);
// Drops the caller's reference; the last slope letting go also empties the cache entry.
void releaseCacheLine(CacheLineMap* mask);
// Whether the cache lists a mask for the picture.
bool isCacheLineListed(const std::string& path);
