// The game's placeholder pictures. Each sprite's picture has the shape its use needs: a window frame is a
// border round a transparent middle, a window face is a filled panel, an icon or a pick-up is a small shape
// on a clear ground, a particle is a soft white spot for the colour the effect gives it, a picture meant to
// cover the screen is opaque, and an entity is a silhouette of its kind with its name on it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace Art
{
struct Image
{
    int32_t w = 0, h = 0;
    std::vector<uint8_t> rgba; // red, green, blue, alpha; rows from the top
    Image() = default;
    Image(int32_t width, int32_t height) : w(width), h(height), rgba(size_t(width) * size_t(height) * 4, 0) {}
    // abgr: red in the low byte, alpha in the high byte.
    void Put(int32_t x, int32_t y, uint32_t abgr)
    {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        std::memcpy(&rgba[(size_t(y) * size_t(w) + size_t(x)) * 4], &abgr, 4);
    }
    uint32_t At(int32_t x, int32_t y) const
    {
        uint32_t v = 0;
        if (x >= 0 && y >= 0 && x < w && y < h) std::memcpy(&v, &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4], 4);
        return v;
    }
};

struct Request
{
    std::string name;  // the sprite's name: the fallback label and the seed of its colour
    std::string kind;  // the shape (see KnownKind); empty: an opaque labelled picture
    std::string label; // text drawn on it; empty: a short form of the name
    int32_t w = 1, h = 1;
    int32_t frame = 0, frames = 1;
};

// Whether 'kind' names a shape this module draws.
bool KnownKind(const std::string& kind);
// The picture of one frame. 'face' draws the labels.
Image Draw(FT_Face face, const Request& request);
// The short label of a sprite name: "spr_peasant_001_25" gives "peasant".
std::string ShortName(const std::string& name);
} // namespace Art
